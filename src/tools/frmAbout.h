#pragma once
#include <QDate>
#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

// The About window: version, last-modified date of the program file and the texts of the version
// block. One window serves the run, made and opened by the run's AboutOpener: a click on the OK
// picture hides it as it is, closing it through its frame destroys it. Its controls carry their
// names as object names.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    ~frmAbout() override;
    // Closed through its frame, and so gone once the events in hand are handled.
    bool isClosed() const { return m_closed; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // A picture box: shows its picture from the top-left corner, clipped to its own size, and
    // reports a click of the left mouse button.
    class PictureBox : public QWidget {
      public:
        PictureBox(const QPixmap& picture, QWidget* parent);
        std::function<void()> onClick;

      protected:
        void paintEvent(QPaintEvent* event) override;
        void mousePressEvent(QMouseEvent* event) override;
        void mouseReleaseEvent(QMouseEvent* event) override;

      private:
        QPixmap m_picture;
        bool m_pressed = false;
    };

    // Made and loaded by the run's opener only.
    friend class AboutOpener;
    frmAbout();
    void Form_Load();
    void AboutOK_Click();

    QLabel* Image2 = nullptr;
    QWidget* Image1 = nullptr;
    QLabel* Description = nullptr;
    QLabel* RevisionLabel = nullptr;
    QLabel* badpathlabel = nullptr;
    PictureBox* AboutOK = nullptr;
    QLabel* UpdateDate = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* comments = nullptr;

    bool m_closed = false;
};

// The program file whose date the About window shows: the program folder, one separator, the
// executable's name and the platform's executable suffix.
QString programFilePath();

// The date as month, day and year with two, two and four digits and `separator` between them.
QString aboutDateText(const QDate& date, const QString& separator);

// The separator of a POSIX date format ("%m/%d/%y" -> "/"): the text between its first two
// conversions; "/" when there is none.
QString dateSeparatorOf(const QString& posixDateFormat);

/*
 * Builds and fills the About dialog: a drawn logo, version texts from the platform, the program
 * file's last-modified date, and a drawn OK picture that hides the dialog when clicked. The
 * constructor lays out the controls at fixed places. Form_Load, which AboutOpener calls after
 * constructing a window, fills their texts and widens the centred labels to the window. Hiding
 * through the OK picture keeps the dialog for the next opening. Closing through the frame marks it
 * closed and schedules its deletion, which the opener checks. The date helpers turn a date and the
 * platform's short date format into the shown text.
 */
#include "tools/frmAbout.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/ControlNames.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/PlatformServices.h"
#include "platform/ProgramInfo.h"
#include "platform/Twips.h"

namespace {

// Auto-fill makes the widget paint its Window colour; without it the white palette would not be
// drawn behind the control.
void makeWhite(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QFont sansSerif12() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(12);
    return f;
}

// An opaque white label with centred text at a fixed place.
QLabel* centredLabel(QWidget* parent, int left, int top, int width, int height) {
    auto* l = new QLabel(parent);
    makeWhite(l);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Wrapping keeps a long text within the label's width, each line centred.
    l->setWordWrap(true);
    place(l, left, top, width, height);
    return l;
}

// The date a date variable holds before anything is stored in it.
QDate unsetDate() { return QDate(1899, 12, 30); }

// The program's pictures, drawn here: the logo (177 x 36 pixels) and the OK picture (86 x 117).
QPixmap aboutLogoPicture() {
    QPixmap pm(177, 36);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient band(0, 0, 177, 0);
    band.setColorAt(0, QColor(0x10, 0x3A, 0x7A));
    band.setColorAt(1, QColor(0x2E, 0x7D, 0xC8));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    // The band is inset one pixel inside the 177 x 36 pixmap so its antialiased edges are not cut
    // off.
    p.drawRoundedRect(QRectF(1, 1, 175, 34), 6, 6);

    // A battery with a charge bolt.
    p.setBrush(Qt::white);
    // Battery body from x 8 to 34 and its terminal from 34 to 37; the name's text starts at x 44,
    // to the right of both.
    p.drawRoundedRect(QRectF(8, 9, 26, 18), 3, 3);
    p.drawRect(QRectF(34, 14, 3, 8));
    QPainterPath bolt;
    // The bolt zigzags from (23, 10) down to (18, 26), inside the body's y range of 9 to 27.
    bolt.moveTo(23, 10);
    bolt.lineTo(15, 19);
    bolt.lineTo(20, 19);
    bolt.lineTo(18, 26);
    bolt.lineTo(27, 16);
    bolt.lineTo(22, 16);
    bolt.closeSubpath();
    p.setBrush(QColor(0xF2, 0xB7, 0x05));
    p.drawPath(bolt);

    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(44, 0, 130, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("tz58306"));
    return pm;
}

QPixmap aboutOKPicture() {
    QPixmap pm(86, 117);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    // The box shows the top 85 x 100 pixels; the button sits well inside them.
    const QPointF centre(42, 48);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD0, 0xD0, 0xD0));
    // The face has radius 34 around (42, 48), spanning x 8 to 76 and y 14 to 82. The shadow is the
    // same circle moved 2 right and 3 down.
    p.drawEllipse(centre + QPointF(2, 3), 34, 34);  // shadow
    QRadialGradient face(centre - QPointF(10, 12), 48);
    face.setColorAt(0, QColor(0x7E, 0xD9, 0x6B));
    face.setColorAt(1, QColor(0x1E, 0x8C, 0x2E));
    p.setBrush(face);
    p.setPen(QPen(QColor(0x15, 0x60, 0x20), 2));
    p.drawEllipse(centre, 34, 34);

    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(24);
    p.setFont(f);
    p.setPen(Qt::white);
    // This rectangle is the face's bounding square, so the centred text sits in the circle.
    p.drawText(QRectF(8, 14, 68, 68), Qt::AlignCenter, QStringLiteral("OK"));
    return pm;
}

// The last-modified date and time of a file, in local time. Raises Failure with the system's
// description when the file cannot be reached.
QDateTime fileDateTime(const QString& path) {
    std::error_code ec;
    const std::filesystem::path p(QFile::encodeName(path).toStdString());
    const auto written = std::filesystem::last_write_time(p, ec);
    // With an error code the call reports instead of throwing; the code's message becomes the
    // Failure text that Form_Load shows.
    if (ec) throw Failure(QString::fromLocal8Bit(ec.message().c_str()));
    // file_clock has no fixed epoch; to_sys converts to the system clock, whose epoch is the one
    // fromMSecsSinceEpoch counts from.
    const auto sys = std::chrono::file_clock::to_sys(written);
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);  // local time
}

}  // namespace

// ---- picture box ----

frmAbout::PictureBox::PictureBox(const QPixmap& picture, QWidget* parent)
    : QWidget(parent), m_picture(picture) {}

void frmAbout::PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void frmAbout::PictureBox::mousePressEvent(QMouseEvent* event) {
    // Only a left-button press arms the click; a press with any other button disarms it.
    m_pressed = event->button() == Qt::LeftButton;
}

void frmAbout::PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs an armed press and a left release inside the box. Pressing, dragging out and
    // releasing there does nothing.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && onClick) onClick();
}

// ---- window ----

frmAbout::frmAbout() : QDialog(nullptr) {
    // CustomizeWindowHint limits the frame to the hints listed: title, system menu and close
    // button, with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips(6225), twips(4650));
    makeWhite(this);

    Image2 = new QLabel(this);
    Image2->setPixmap(aboutLogoPicture());
    place(Image2, 1800, 0, 2655, 540);

    Image1 = new QWidget(this);  // no picture: nothing shows
    place(Image1, 0, 0, 480, 480);

    Description = centredLabel(this, 0, 720, 6255, 375);
    Description->setFont(sansSerif12());
    RevisionLabel = centredLabel(this, 2160, 1200, 1815, 495);
    RevisionLabel->setFont(sansSerif12());

    badpathlabel = new QLabel(this);
    makeWhite(badpathlabel);
    badpathlabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    badpathlabel->setWordWrap(false);
    badpathlabel->move(0, twips(1680));
    // The label has no fixed width; adjustSize fits it to its text on one line, here and after
    // each later text change.
    badpathlabel->adjustSize();

    UpdateDate = centredLabel(this, 120, 3240, 6015, 255);
    Copyright = centredLabel(this, 120, 3600, 5895, 375);
    comments = centredLabel(this, 120, 4080, 5895, 495);

    // Created last so it lies above the labels it overlaps, as a picture box lies above labels.
    AboutOK = new PictureBox(aboutOKPicture(), this);
    place(AboutOK, 2400, 1560, 1280, 1500);
    // The click reaches AboutOK_Click through the picture box's callback rather than a signal.
    AboutOK->onClick = [this] { AboutOK_Click(); };

    nameControls({{Image2, "Image2"},
                  {Image1, "Image1"},
                  {Description, "Description"},
                  {RevisionLabel, "RevisionLabel"},
                  {badpathlabel, "badpathlabel"},
                  {AboutOK, "AboutOK"},
                  {UpdateDate, "UpdateDate"},
                  {Copyright, "Copyright"},
                  {comments, "comments"}});
}

frmAbout::~frmAbout() = default;

QString programFilePath() {
    return programinfo::pathInFolder(programinfo::executableName() +
                                     programinfo::executableSuffix());
}

void frmAbout::Form_Load() {
    const ProgramVersion info = platform().version();

    badpathlabel->setText(QString());
    // Emptied and shrunk so that only a failed date read below puts text here.
    badpathlabel->adjustSize();
    Description->setText(info.fileDescription);
    // For major 1, minor 2 and revision 3 this reads "Version 1.2.3".
    RevisionLabel->setText(QStringLiteral("Version ") + QString::number(info.major) +
                           QLatin1Char('.') + QString::number(info.minor) + QLatin1Char('.') +
                           QString::number(info.revision));

    // A date that cannot be read shows its description and leaves the date unset.
    QDate updated = unsetDate();
    // If the file date cannot be read, updated keeps the unset date and UpdateDate shows it, while
    // badpathlabel shows the reason.
    try {
        updated = fileDateTime(programFilePath()).date();
    } catch (const Failure& f) {
        badpathlabel->setText(f.description());
        badpathlabel->adjustSize();
    }
    // The separator follows the platform's short date format: "%d.%m.%Y" joins month, day and year
    // with ".".
    UpdateDate->setText(QStringLiteral("Last Updated ") +
                        aboutDateText(updated, dateSeparatorOf(platform().shortDateFormat())));

    comments->setText(info.comments);
    Copyright->setText(info.legalCopyright);
    setWindowTitle(QStringLiteral("About tz58306"));

    // The picture-less Image1 and the centred labels get a left margin of 110 twips.
    Image1->move(twips(110), Image1->y());
    const int outerWidth = pixelsInTwips(frameGeometry().width());  // frame included
    // Each label spans the outer width less 110 twips on each side: an outer width of 6300 twips
    // gives labels 6080 twips wide at x 110.
    for (QLabel* l : {Description, RevisionLabel, UpdateDate, Copyright, comments})
        l->setGeometry(twips(110), l->y(), twips(outerWidth - 220), l->height());
}

void frmAbout::AboutOK_Click() {
    // Hiding, rather than closing, ends the opener's exec but keeps the window and its loaded
    // texts for the next opening; m_closed stays false.
    dialogs().beep();
    hide();
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
    // No key hides this window (a dialog would close on Escape): only the OK picture does.
    event->ignore();
}

void frmAbout::closeEvent(QCloseEvent* event) {
    // Marked before the base handler, so the opener, once exec returns, sees the window as closed
    // and builds a new one next time.
    m_closed = true;
    QDialog::closeEvent(event);
    // Deleted later, once the events in hand are handled, since the window is still inside its own
    // event handling here.
    if (event->isAccepted()) deleteLater();
}

// ---- texts and dates ----

QString aboutDateText(const QDate& date, const QString& separator) {
    // rightJustified pads on the left and never truncates: month 3 gives "03", year 812 gives
    // "0812", and a five-digit year stays five digits.
    const auto digits = [](int n, int width) {
        return QString::number(n).rightJustified(width, QLatin1Char('0'));
    };
    return digits(date.month(), 2) + separator + digits(date.day(), 2) + separator +
           digits(date.year(), 4);
}

QString dateSeparatorOf(const QString& posixDateFormat) {
    const QString& f = posixDateFormat;
    const QString fallback = QStringLiteral("/");
    qsizetype i = f.indexOf(QLatin1Char('%'));
    // Without any "%" the format has no conversion, so the fallback is used.
    if (i < 0) return fallback;
    ++i;
    // Flags, width and the E/O modifiers come between "%" and the conversion letter.
    while (i < f.size() && (QStringLiteral("_-0^#EO").contains(f[i]) || f[i].isDigit())) ++i;
    // Steps past the conversion letter, so the separator starts right after it. For "%m/%d/%y": i
    // goes from 0 to 1, 'm' ends the loop, i becomes 2, the next "%" is at 3, and mid(2, 1) gives
    // "/".
    ++i;
    const qsizetype next = f.indexOf(QLatin1Char('%'), i);
    // No second conversion, or two conversions side by side as in "%d%m", give the fallback "/". A
    // "%" as the last character leaves i past the end, where indexOf finds nothing.
    if (next < 0 || next == i) return fallback;
    return f.mid(i, next - i);
}

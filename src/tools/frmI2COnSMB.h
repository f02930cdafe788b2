#pragma once
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class AdapterLink;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "I2C Commands on SMBus Wires": reads and writes raw I2C data blocks with a command code over
// the SMBus wires, every value typed as hex digits without a prefix, through the adapter link it
// is given. A top-level window without owner; it deletes itself when the user closes it. Its
// controls carry their names as object names ("txtI2CAddr", "Label1(8)").
class frmI2COnSMB : public QWidget {
    Q_OBJECT
  public:
    explicit frmI2COnSMB(AdapterLink& adapter, QWidget* parent = nullptr);

    // The user has closed the window; it is about to be deleted.
    bool isClosed() const { return m_closed; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Controls. Label1 and Frame1 are indexed as designed (Label1: 1, 2, 4, 5, 8; Frame1: 1, 3);
    // the other elements stay empty.
    QLabel* Label3 = nullptr;
    std::array<QLabel*, 9> Label1{};
    std::array<QGroupBox*, 4> Frame1{};
    QLineEdit* txtI2CAddr = nullptr;
    QLineEdit* txtCmd2 = nullptr;
    QLineEdit* txtSz2 = nullptr;
    QPushButton* cmdRead = nullptr;
    QLineEdit* DataDisplay = nullptr;
    QLineEdit* txtCmd4 = nullptr;
    QPlainTextEdit* txtWrBlk4 = nullptr;
    QPushButton* cmdWrite = nullptr;

    void cmdRead_Click();
    void cmdWrite_Click();
    void txtI2CAddr_Change();
    // The focus is about to leave the address box; `Cancel` set refuses the move.
    void txtI2CAddr_Validate(bool& Cancel);

    bool ValidateHexField(QString& sText, const QString& sFieldName);
    // The number of a field (numtext::hexFieldNumber), or nothing (after telling the user) when
    // it lies outside `min`..`max` or has no value.
    std::optional<std::int32_t> fieldInRange(const QString& sText, const QString& sFieldName,
                                             std::int32_t min, std::int32_t max);
    // The number of a field that takes a signed 16-bit number, as fieldInRange gives it.
    std::optional<std::int32_t> wordField(const QString& sText, const QString& sFieldName);
    void buildControls();

    AdapterLink& m_adapter;
    bool m_closed = false;
};

#pragma once
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "registers/RegisterContext.h"

class BitBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TitleFrame;

// A test register as a narrow column: titled frame, sixteen named check boxes (bit 15 on top),
// Read, Write and the hex text. Only its own buttons reach the chip. Unlike the register row it
// shows Write when ReadOnly is true, keeps its text after a failed read, and neither checks nor
// redraws from the hex text. Its controls carry their names as object names (a bit box
// "chkTestMode0(3)").
class Reg2 : public QWidget {
    Q_OBJECT
  public:
    explicit Reg2(RegisterContext chip, QWidget* parent = nullptr);

    void setCaption(const QString& sName);
    QString Caption() const;
    // Takes the text as it is (its first four characters); the boxes stay as they are.
    void setValue(const QString& sName);
    QString Value() const;
    // True shows the Write button, false hides it.
    void setReadOnly(bool bReadOnly);
    bool ReadOnly() const;
    void setAddress(std::int16_t nAddr);
    std::int16_t Address() const;
    void setBitDescription(const QString& sName);
    // The hex text of the checked boxes; also put into the hex box.
    QString BitsToHexVal();

    static constexpr int kBits = 16;

  private:
    void chkTestMode0_Click(int Index);
    void cmdRead_Click();
    void cmdWrite_Click();
    void UserControl_Initialize();

    void buildControls();

    RegisterContext m_chip;
    TitleFrame* Frame1 = nullptr;
    std::array<BitBox*, kBits> chkTestMode0{};
    QPushButton* cmdRead = nullptr;
    QPushButton* cmdWrite = nullptr;
    QLabel* Label47 = nullptr;
    QLineEdit* txtVal = nullptr;
    QLabel* lblAddr = nullptr;

    // The command code last set, none until Address is set; the hidden lblAddr only shows it as
    // text.
    std::optional<std::int16_t> m_address;
};

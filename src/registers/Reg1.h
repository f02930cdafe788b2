#pragma once
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "registers/RegisterContext.h"

class BitButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TitleFrame;

// One register row: title frame, hex value, sixteen coloured bit buttons, optional user value
// with unit, Read and Write. Reads with up to four attempts and writes with one through the
// adapter link it was given, at the SMBus address it asks for at each access. Its controls carry
// their names as object names (a bit button "chkChargeOption(3)").
class Reg1 : public QWidget {
    Q_OBJECT
  public:
    explicit Reg1(RegisterContext chip, QWidget* parent = nullptr);

    void setCaption(const QString& sName);
    QString Caption() const;
    void setUnit(const QString& sName);
    QString Unit() const;
    // Fails (Failure) when the text's digits give a value beyond 16 bits; the box already shows
    // the first four characters then.
    void setValue(const QString& sName);
    QString Value() const;
    void setNote(const QString& sName);
    QString Note() const;
    void setReadOnly(bool bReadOnly);
    bool ReadOnly() const;
    void setUserValue(const QString& sValue);
    QString UserValue() const;
    void setAddress(std::int16_t nAddr);
    std::int16_t Address() const;
    void setBitDescription(const QString& sName);

    void Read();
    void WriteReg();
    // The hex text of the set bits; also put into the hex box.
    QString BitsToHexVal();

    static constexpr int kBits = 16;

  signals:
    void UserValueChanged(const QString& sUserValue);
    void ReadCompleted(const QString& sHexVal);

  private:
    void chkChargeOption_Click(int Index);
    void cmdRead_Click();
    void ValToBits(std::int16_t nVal);
    void cmdWrite_Click();
    void txtUserValue_Validate();
    void txtVal_Validate();
    void UserControl_Initialize();

    void buildControls();
    void setHexText(const QString& s);

    RegisterContext m_chip;
    TitleFrame* Frame1 = nullptr;
    std::array<BitButton*, kBits> chkChargeOption{};
    QLineEdit* txtVal = nullptr;
    QLabel* lblHex = nullptr;
    QLineEdit* txtUserValue = nullptr;
    QLabel* lblUnit = nullptr;
    QPushButton* cmdRead = nullptr;
    QPushButton* cmdWrite = nullptr;
    QLabel* lblAddr = nullptr;
    QLabel* lblNotes = nullptr;

    // The command code last set; none until Address is set.
    std::optional<std::int16_t> m_address;
    // Per bit: its description (tool tip) marks it reserved. Kept with the tool tip so a redraw
    // need not fetch sixteen tool tips.
    std::array<bool, kBits> m_reserved{};
    // While a redraw from a word runs, the bit-change steps leave the hex text to the redraw,
    // which writes it once at its end if any button changed (the visible result is the same).
    bool m_redrawing = false;
    bool m_bitsChanged = false;
};

#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>

// One register row: title frame, hex value, sixteen coloured bit buttons, optional user value
// with unit, Read and Write. Reads with up to four attempts and writes with one through the
// adapter window, at the SMBus address in modSettings.
class Reg1 : public QWidget {
    Q_OBJECT
public:
    explicit Reg1(QWidget* parent = nullptr);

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
    void BitsToHexVal();

signals:
    void UserValueChanged(const QString& sUserValue);
    void ReadCompleted(const QString& sValue);
};

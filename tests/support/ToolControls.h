#pragma once
// The controls of the tool windows, found by their names, and the About window of the run: a
// test clicks, types into and reads them as the user does.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include "support/FindChild.h"
#include "tools/frmAbout.h"
#include "tools/frmI2COnSMB.h"

// "I2C Commands on SMBus Wires". Label1 and Frame1 are indexed as the window has them
// (Label1: 1, 2, 4, 5, 8; Frame1: 1, 3); the other elements stay empty.
struct I2CWindowControls {
    explicit I2CWindowControls(const frmI2COnSMB& w)
        : Label3(child<QLabel>(w, "Label3")),
          txtI2CAddr(child<QLineEdit>(w, "txtI2CAddr")),
          txtCmd2(child<QLineEdit>(w, "txtCmd2")),
          txtSz2(child<QLineEdit>(w, "txtSz2")),
          cmdRead(child<QPushButton>(w, "cmdRead")),
          DataDisplay(child<QLineEdit>(w, "DataDisplay")),
          txtCmd4(child<QLineEdit>(w, "txtCmd4")),
          txtWrBlk4(child<QPlainTextEdit>(w, "txtWrBlk4")),
          cmdWrite(child<QPushButton>(w, "cmdWrite")) {
        for (int i : {1, 2, 4, 5, 8}) Label1[i] = child<QLabel>(w, "Label1", i);
        for (int i : {1, 3}) Frame1[i] = child<QGroupBox>(w, "Frame1", i);
    }

    QLabel* Label3;
    std::array<QLabel*, 9> Label1{};
    std::array<QGroupBox*, 4> Frame1{};
    QLineEdit* txtI2CAddr;
    QLineEdit* txtCmd2;
    QLineEdit* txtSz2;
    QPushButton* cmdRead;
    QLineEdit* DataDisplay;
    QLineEdit* txtCmd4;
    QPlainTextEdit* txtWrBlk4;
    QPushButton* cmdWrite;
};
inline I2CWindowControls ui(const frmI2COnSMB& w) { return I2CWindowControls(w); }

// The About window. AboutOK is the OK picture, which takes the clicks.
struct AboutControls {
    explicit AboutControls(const frmAbout& w)
        : Image2(child<QLabel>(w, "Image2")),
          Image1(child<QWidget>(w, "Image1")),
          Description(child<QLabel>(w, "Description")),
          RevisionLabel(child<QLabel>(w, "RevisionLabel")),
          badpathlabel(child<QLabel>(w, "badpathlabel")),
          AboutOK(child<QWidget>(w, "AboutOK")),
          UpdateDate(child<QLabel>(w, "UpdateDate")),
          Copyright(child<QLabel>(w, "Copyright")),
          comments(child<QLabel>(w, "comments")) {}

    QLabel* Image2;
    QWidget* Image1;
    QLabel* Description;
    QLabel* RevisionLabel;
    QLabel* badpathlabel;
    QWidget* AboutOK;
    QLabel* UpdateDate;
    QLabel* Copyright;
    QLabel* comments;
};
inline AboutControls ui(const frmAbout& w) { return AboutControls(w); }

// The About window of the run, or nullptr when there is none.
inline frmAbout* aboutWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<frmAbout*>(w)) return about;
    return nullptr;
}

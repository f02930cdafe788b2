#include "windows/Form1.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <tuple>

#include "adapter/AdapterLink.h"
#include "adapter/ChargerAddress.h"
#include "adapter/frmUSB.h"
#include "platform/CommonDialog.h"
#include "platform/ControlNames.h"
#include "platform/Failure.h"
#include "platform/FailureText.h"
#include "platform/IniFile.h"
#include "platform/PlainFile.h"
#include "platform/ProgramInfo.h"
#include "platform/ShownFailure.h"
#include "platform/Twips.h"
#include "platform/WindowTimer.h"
#include "platform/Word16.h"
#include "registers/Reg1.h"
#include "windows/BannerClient.h"
#include "windows/DefinitionReader.h"
#include "windows/RegisterTypes.h"
#include "windows/WrappingCheckBox.h"
#include "windows/modSettings.h"

namespace {

constexpr int kClientWidth = 13425;
constexpr int kClientHeight = 10845;
constexpr int kRowLeft = 240;
constexpr int kRowTop = 720;
constexpr int kRowWidth = 11415;
constexpr int kRowHeight = 1215;
constexpr int kItemsPerRecord = 5;
// A record's items: caption, address, register type, bit descriptions, write flag.
constexpr int kCaptionItem = 0;
constexpr int kAddressItem = 1;
constexpr int kTypeItem = 2;
constexpr int kBitDescriptionItem = 3;
constexpr int kWritableItem = 4;

const char* const kRegisterFile = "Registers.txt";
const char* const kIniFile = "tz58306.ini";

// Labels and check boxes keep their own (light) background on the black client area.
void opaque(QWidget* w) { w->setAutoFillBackground(true); }

// One timed job's controls in the column beside the rows: its check box at `top`, its seconds
// box (at most 2 characters, "10" at first) below it and the "seconds" label beside that box.
std::tuple<QCheckBox*, QLineEdit*, QLabel*> addJobControls(QWidget* client, const QString& caption,
                                                           int top, const QFont& font) {
    auto* check = new WrappingCheckBox(caption, client);
    place(check, 11880, top, 1215, 375);
    opaque(check);

    auto* seconds = new QLineEdit(client);
    place(seconds, 11880, top + 480, 615, 285);
    seconds->setMaxLength(2);
    seconds->setText(QStringLiteral("10"));

    auto* label = new QLabel(QStringLiteral("seconds"), client);
    place(label, 12480, top + 480, 615, 255);
    opaque(label);

    for (QWidget* w : std::initializer_list<QWidget*>{check, seconds, label}) w->setFont(font);
    return {check, seconds, label};
}

}  // namespace

Form1::Form1(AdapterLink& adapter, modSettings& settings, AboutOpener& about, QWidget* parent)
    : QMainWindow(parent), m_adapter(adapter), m_settings(settings), m_about(about) {
    setWindowTitle(QStringLiteral("Registers"));

    auto* client = new BannerClient(QRect(kRowLeft, 90, kRowWidth, 540), this);
    setCentralWidget(client);
    client->installEventFilter(this);  // its resizes bring rows into view or out of it

    // Created in tab order: row 0 (with its own controls), then the column at the right.
    auto* row0 = makeRow(0);
    place(row0, kRowLeft, kRowTop, kRowWidth, kRowHeight);
    opaque(row0);
    Reg1_i.push_back(row0);
    connectRow(row0, 0);

    addJobColumn(client);
    addMenus();
    connectControls();

    resize(twips(kClientWidth), twips(kClientHeight) + menuBar()->sizeHint().height());
}

void Form1::addJobColumn(QWidget* client) {
    Check1 = new QCheckBox(QStringLiteral("Test mode"), client);
    place(Check1, 11880, 240, 735, 975);
    Check1->setFocusPolicy(Qt::NoFocus);
    Check1->hide();

    // The column is narrow: a compact font keeps its captions inside their boxes.
    QFont compact = font();
    compact.setPointSizeF(7.5);
    std::tie(Log, LogTime, Label1) =
        addJobControls(client, QStringLiteral("&Start Log (Read)"), 1320, compact);
    std::tie(RefreshWrite, RefreshTime, Label2) =
        addJobControls(client, QStringLiteral("&Refresh Time (Write)"), 2280, compact);

    QWidget::setTabOrder(Log, LogTime);
    QWidget::setTabOrder(LogTime, RefreshWrite);
    QWidget::setTabOrder(RefreshWrite, RefreshTime);

    tmrLog = new WindowTimer(this);
    tmrLog->setInterval(10000);
    tmrRefresh = new WindowTimer(this);
    tmrRefresh->setInterval(10000);

    nameControls({{Check1, "Check1"},
                  {Log, "Log"},
                  {LogTime, "LogTime"},
                  {Label1, "Label1"},
                  {RefreshWrite, "RefreshWrite"},
                  {RefreshTime, "RefreshTime"},
                  {Label2, "Label2"},
                  {tmrLog, "tmrLog"},
                  {tmrRefresh, "tmrRefresh"}});
}

void Form1::addMenus() {
    // The one file dialog of the export, import and log items.
    CommonDialog1 = new CommonDialog(this);
    // The four items that the window's own check boxes and seconds boxes stand in for are
    // hidden; they keep their handlers and check marks.
    auto item = [this](QMenu* menu, const char* caption, void (Form1::*handler)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    mnuActions = menuBar()->addMenu(QStringLiteral("&Actions"));
    mnuReadAll = item(mnuActions, "&Read All Registers", &Form1::mnuReadAll_Click);
    mnuReadAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuWriteAll = item(mnuActions, "&Write All Registers", &Form1::mnuWriteAll_Click);
    mnuWriteAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuReadLog = mnuActions->addAction(QStringLiteral("&Log Read data"));
    mnuKeepRefreshing = mnuActions->addAction(QStringLiteral("&Keep refreshing (write)"));

    mnuSettings = menuBar()->addMenu(QStringLiteral("&Settings"));
    mnuExport = item(mnuSettings, "&Export", &Form1::mnuExport_Click);
    mnuImport = item(mnuSettings, "&Import", &Form1::mnuImport_Click);
    mnuReadLogInterval =
        item(mnuSettings, "&Log interval (Read)", &Form1::mnuReadLogInterval_Click);
    mnuWriteLogInterval =
        item(mnuSettings, "&Refresh Interval (Write)", &Form1::mnuWriteLogInterval_Click);
    mnuSMBAddr = item(mnuSettings, "&SMB Address...", &Form1::mnuSMBAddr_Click);

    mnuOptions = menuBar()->addMenu(QStringLiteral("&Options"));
    mnuI2COnSMB = item(mnuOptions, "&I2C", &Form1::mnuI2COnSMB_Click);

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelpAbout = item(mnuHelp, "&About", &Form1::mnuHelpAbout_Click);

    // These two carry the check marks of the logging and refreshing jobs. Qt turns a checkable
    // item's mark over before it reports the trigger, but the start/stop action decides on the
    // mark as it was: put it back first. The job's box then shows the mark, as after its click.
    auto jobItem = [this](QAction* mark, void (Form1::*action)(), QCheckBox* box) {
        mark->setCheckable(true);
        connect(mark, &QAction::triggered, this, [this, mark, action, box](bool checked) {
            mark->setChecked(!checked);
            (this->*action)();
            showJob(box, mark);
        });
    };
    jobItem(mnuReadLog, &Form1::mnuReadLog_Click, Log);
    jobItem(mnuKeepRefreshing, &Form1::mnuKeepRefreshing_Click, RefreshWrite);
    for (QAction* off : {mnuReadLog, mnuKeepRefreshing, mnuReadLogInterval, mnuWriteLogInterval})
        off->setVisible(false);

    nameControls({{mnuActions, "mnuActions"},
                  {mnuSettings, "mnuSettings"},
                  {mnuOptions, "mnuOptions"},
                  {mnuHelp, "mnuHelp"},
                  {mnuReadAll, "mnuReadAll"},
                  {mnuWriteAll, "mnuWriteAll"},
                  {mnuReadLog, "mnuReadLog"},
                  {mnuKeepRefreshing, "mnuKeepRefreshing"},
                  {mnuExport, "mnuExport"},
                  {mnuImport, "mnuImport"},
                  {mnuReadLogInterval, "mnuReadLogInterval"},
                  {mnuWriteLogInterval, "mnuWriteLogInterval"},
                  {mnuSMBAddr, "mnuSMBAddr"},
                  {mnuI2COnSMB, "mnuI2COnSMB"},
                  {mnuHelpAbout, "mnuHelpAbout"},
                  {CommonDialog1, "CommonDialog1"}});
}

void Form1::connectControls() {
    // Check boxes run their click handler on every change of state; text boxes on every change
    // of text. The initial texts are set before these connections, so nothing runs yet.
    connect(Log, &QCheckBox::stateChanged, this, &Form1::Log_Click);
    connect(RefreshWrite, &QCheckBox::stateChanged, this, &Form1::RefreshWrite_Click);
    connect(LogTime, &QLineEdit::textChanged, this, &Form1::LogTime_Change);
    connect(RefreshTime, &QLineEdit::textChanged, this, &Form1::RefreshTime_Change);
    connect(tmrLog, &WindowTimer::Timer, this, &Form1::tmrLog_Timer);
    connect(tmrRefresh, &WindowTimer::Timer, this, &Form1::tmrRefresh_Timer);
}

// The native window and its paint buffer go first: a widget deleted after them no longer walks its
// whole subtree to take it off the list of widgets to repaint, which with thousands of rows takes
// a good part of the close.
Form1::~Form1() { destroy(); }

void Form1::connectRow(Reg1* row, int index) {
    connect(row, &Reg1::UserValueChanged, this,
            [this, index](const QString& s) { Reg1_i_UserValueChanged(index, s); });
    connect(row, &Reg1::ReadCompleted, this,
            [this, index](const QString& s) { Reg1_i_ReadCompleted(index, s); });
}

Reg1* Form1::makeRow(int index) {
    // The address is read at each access: the "SMB Address" item may change it in between.
    auto* row = new Reg1(RegisterContext{m_adapter, [&s = m_settings] { return s.nSMBAddr; }},
                         centralWidget());
    row->setObjectName(controlName("Reg1_i", index));
    row->setProperty(kRowTag, QString());
    return row;
}

QString Form1::RowTag(int Index) const { return Reg1_i[Index]->property(kRowTag).toString(); }

void Form1::takeRepaintsInView() {
    const QRect area = centralWidget()->rect();
    for (Reg1* row : Reg1_i) {
        const bool inView = row->geometry().intersects(area);
        if (row->updatesEnabled() != inView) row->setUpdatesEnabled(inView);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) takeRepaintsInView();
    return QMainWindow::eventFilter(watched, event);
}

Reg1* Form1::addRow(int index) {
    Reg1* previous = Reg1_i[index - 1];
    const QRect prev = previous->geometry();
    auto* row = makeRow(index);
    row->hide();
    row->setGeometry(prev.left(), prev.top() + prev.height(), Reg1_i[0]->width(),
                     Reg1_i[0]->height());
    opaque(row);
    Reg1_i.push_back(row);
    connectRow(row, index);
    row->show();
    return row;
}

namespace {

// "SMBAddr" of the INI file; a pipe or a device in its place names the file and the reason.
ProfileInt readSmbAddr() {
    try {
        return getPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SMBAddr"),
                                    kChargerSmbAddr,
                                    programinfo::pathInFolder(QString::fromLatin1(kIniFile)));
    } catch (const plainfile::Refusal& r) {
        throw Failure(fileFailureText(QString::fromLatin1(kIniFile), r.description()));
    }
}

}  // namespace

void Form1::Form_Load() {
    nLogInterval = 10;
    nRefreshInterval = 10;
    try {
        DefinitionReader file = DefinitionReader::open(
            programinfo::pathInFolder(QString::fromLatin1(kRegisterFile)), kItemsPerRecord);

        const ProfileInt ini = readSmbAddr();
        const auto smbAddr = static_cast<std::int32_t>(ini.value);
        if (!word16::fitsSigned(smbAddr))
            throw Failure(QStringLiteral("the SMBAddr value %1 in %2 does not fit 16 bits")
                              .arg(ini.text, QString::fromLatin1(kIniFile)));
        m_settings.nSMBAddr = static_cast<std::int16_t>(smbAddr);

        int i = 0;
        while (!file.atEnd()) {
            const DefinitionRecord record = file.readRecord();
            if (record.isComment()) continue;
            if (i > word16::kMax) throw Failure(QStringLiteral("more than 32768 registers"));
            Reg1* row = i == 0 ? Reg1_i[0] : addRow(i);
            const QString& sType = record.items[kTypeItem];
            row->setCaption(record.items[kCaptionItem]);
            row->setAddress(record.number(kAddressItem));
            row->setReadOnly(!record.writable(kWritableItem));
            row->setProperty(kRowTag, sType);
            if (const RegisterType* type = registerType(sType))
                row->setUnit(QString::fromLatin1(type->unit));
            if (!sType.isEmpty()) row->setUserValue(QStringLiteral("0"));
            row->setNote(QString());
            row->setBitDescription(record.items[kBitDescriptionItem]);
            ++i;
        }
        file.close();

        if (!m_adapter.usb().OpenFirstFreeDevice())
            dialogs().message(QStringLiteral(
                "UA3310/UA3320 not found! Please close this program, then connect an "
                "UA3310/UA3320 and restart."));
    } catch (const std::exception& e) {
        showFileFailure(QStringLiteral("File ") + QString::fromLatin1(kRegisterFile), e);
    }
    takeRepaintsInView();
}

void Form1::Form_Unload() {
    // No tick may reach the closed adapter (nor run while the window waits for its deletion).
    tmrLog->setEnabled(false);
    tmrRefresh->setEnabled(false);
    // A control that raises here must not take the program down on its way out: say what failed
    // and let the close go ahead.
    try {
        m_adapter.usb().CloseDevice();
    } catch (const std::exception& e) {
        dialogs().message(failureText(e));
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

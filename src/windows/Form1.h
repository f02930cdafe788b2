#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;

class AboutOpener;
class AdapterLink;
class CommonDialog;
class Reg1;
class WindowTimer;
class frmI2COnSMB;
struct modSettings;

// The start-up window "Registers": one register row per record of "Registers.txt", the bulk
// read/write, logging and refresh controls, and the menus that reach the rest of the program.
// Its handlers are split over several files by job (start-up, typed values with Read All and
// Write All, the timed jobs, settings files and address, tool windows). It reaches the adapter
// through the link it is given and hands that on to its rows and tool windows; its rows read the
// SMBus address from the settings it is given, and it opens the About window of the run through the
// opener it is given. Every control carries its name as its object name.
class Form1 : public QMainWindow {
    Q_OBJECT
  public:
    Form1(AdapterLink& adapter, modSettings& settings, AboutOpener& about,
          QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up: builds the rows, reads the SMBus address, opens the adapter.
    void Form_Load();

    // Public on the window by its design, though only its own handlers call them.
    static std::int16_t AdjustValueToMinMaxMask(const QString& sValue, std::int32_t sMin,
                                                std::int32_t sMax, std::int16_t nMask);
    std::optional<QString> BrowseFile(bool bOpen);

    // The dynamic property of each row that holds its tag: the register type of its record.
    static constexpr const char* kRowTag = "Tag";

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The window's parts, made by the constructor in this order: the column beside the rows
    // (test-mode box, the two timed jobs' controls and their timers), the menus, and the
    // connections of the column's controls to their handlers.
    void addJobColumn(QWidget* client);
    void addMenus();
    void connectControls();

    // Shut-down: stops both timers and closes the adapter.
    void Form_Unload();

    // Typed values, Read All, Write All.
    void mnuReadAll_Click();
    void mnuWriteAll_Click();
    void Reg1_i_ReadCompleted(int Index, const QString& sValue);
    void Reg1_i_UserValueChanged(int Index, const QString& sUserValue);

    // Logging and refreshing.
    void Log_Click();
    void RefreshWrite_Click();
    void mnuReadLog_Click();
    void mnuKeepRefreshing_Click();
    void LogTime_Change();
    void RefreshTime_Change();
    void mnuReadLogInterval_Click();
    void mnuWriteLogInterval_Click();
    void tmrLog_Timer();
    void tmrRefresh_Timer();

    // Settings file and SMBus address.
    void mnuExport_Click();
    void mnuImport_Click();
    void mnuSMBAddr_Click();

    // Tool windows.
    void mnuI2COnSMB_Click();
    void mnuHelpAbout_Click();

    // A new row, reaching the chip through this window's link at the address in its settings.
    Reg1* makeRow(int index);
    // Creates row `index` (1, 2, ...) as a copy of element 0's placement; element 0 exists.
    Reg1* addRow(int index);
    void connectRow(Reg1* row, int index);
    // The tag kept with row `Index`.
    QString RowTag(int Index) const;
    // Lets only the rows that reach into the client area take repaint requests: Qt walks every
    // sibling row above a widget that asks for one when the window paints, so the requests of the
    // rows out of view (the window does not scroll) would make the repaint after Read All grow
    // with the square of the rows. A row that comes into view is painted whole.
    void takeRepaintsInView();

    // The rows, element 0 first; each keeps its tag in its property kRowTag.
    std::vector<Reg1*> Reg1_i;

    // Log and refresh state (seconds).
    std::int16_t nLogInterval = 10;
    std::int16_t nRefreshInterval = 10;
    QString sLogFile;

    // Controls.
    QCheckBox* Check1 = nullptr;
    QCheckBox* Log = nullptr;
    QLineEdit* LogTime = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* RefreshWrite = nullptr;
    QLineEdit* RefreshTime = nullptr;
    QLabel* Label2 = nullptr;
    WindowTimer* tmrLog = nullptr;
    WindowTimer* tmrRefresh = nullptr;
    // The window's one file dialog, for the settings file and the log file alike.
    CommonDialog* CommonDialog1 = nullptr;

    // Menus and items.
    QMenu* mnuActions = nullptr;
    QMenu* mnuSettings = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuReadAll = nullptr;
    QAction* mnuWriteAll = nullptr;
    QAction* mnuReadLog = nullptr;
    QAction* mnuKeepRefreshing = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuReadLogInterval = nullptr;
    QAction* mnuWriteLogInterval = nullptr;
    QAction* mnuSMBAddr = nullptr;
    QAction* mnuI2COnSMB = nullptr;
    QAction* mnuHelpAbout = nullptr;

    AdapterLink& m_adapter;
    modSettings& m_settings;
    AboutOpener& m_about;
    // The one I2C tool window; it has no owner and outlives this window's menu, and it deletes
    // itself when the user closes it, which empties the pointer.
    QPointer<frmI2COnSMB> m_i2cWindow;
    // Sets a job's check box to its menu item's check mark without running the box's handler.
    void showJob(QCheckBox* box, const QAction* mark);

    // State private to the bulk and timer handlers.
    bool m_bulkBusy = false;      // a Read All / Write All is running (a tick must not nest)
    bool m_checkBoxSync = false;  // a check box is being set to match its menu item
};

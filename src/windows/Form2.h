#pragma once
#include <QPixmap>
#include <QWidget>
#include <vector>

class AdapterLink;
class Reg2;
struct modSettings;

// The test-register window "Test registers": one test-register column per record of
// "TestRegisters.txt", side by side. Nothing in the program opens it; whoever creates it runs
// Form_Load once, as loading the window does. Its columns reach the chip through the link it is
// given, at the SMBus address in the settings it is given. Every column carries its name
// ("Reg2_i(0)", ...) as its object name.
class Form2 : public QWidget {
    Q_OBJECT
  public:
    Form2(AdapterLink& adapter, const modSettings& settings, QWidget* parent = nullptr);

    // Builds the columns from the file; a failure is shown and keeps the columns built so far.
    void Form_Load();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // A new column named as element `index`, reaching the chip through this window's link at the
    // address in its settings.
    Reg2* makeColumn(int index);
    // Creates column `index` (1, 2, ...) to the right of column index - 1, with its size.
    Reg2* addColumn(int index);

    // The columns, element 0 first; element 0 exists from the start.
    std::vector<Reg2*> Reg2_i;

    AdapterLink& m_adapter;
    const modSettings& m_settings;
    QPixmap m_background;
};

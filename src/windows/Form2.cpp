#include "windows/Form2.h"

#include <QLinearGradient>
#include <QPainter>
#include <exception>

#include "platform/ControlNames.h"
#include "platform/Dialogs.h"
#include "platform/ProgramInfo.h"
#include "platform/ShownFailure.h"
#include "platform/Twips.h"
#include "registers/Reg2.h"
#include "windows/DefinitionReader.h"
#include "windows/modSettings.h"

namespace {

constexpr const char* kTestRegisterFile = "TestRegisters.txt";
constexpr int kItemsPerRecord = 4;
// A record's items: title, address, one not used, bit names.
constexpr int kTitleItem = 0;
constexpr int kAddressItem = 1;
constexpr int kBitNamesItem = 3;

// The window's background picture: a soft blue fade with a faint grid, drawn once.
QPixmap drawBackground(const QSize& size) {
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient fade(0, 0, 0, size.height());
    fade.setColorAt(0.0, QColor(0xE8, 0xEE, 0xF6));
    fade.setColorAt(1.0, QColor(0xB8, 0xC8, 0xDC));
    p.fillRect(pm.rect(), fade);
    p.setPen(QColor(0xFF, 0xFF, 0xFF, 0x50));
    const int step = twips(600);
    for (int x = 0; x < size.width(); x += step) p.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += step) p.drawLine(0, y, size.width(), y);
    return pm;
}

}  // namespace

Form2::Form2(AdapterLink& adapter, const modSettings& settings, QWidget* parent)
    : QWidget(parent), m_adapter(adapter), m_settings(settings) {
    setWindowTitle(QStringLiteral("Test registers"));
    resize(twips(16425), twips(9270));
    m_background = drawBackground(size());

    auto* column0 = makeColumn(0);
    column0->move(twips(120), twips(720));  // a column has its own size
    Reg2_i.push_back(column0);
}

Reg2* Form2::makeColumn(int index) {
    // The address is read at each access, as the main window's rows read it.
    auto* column =
        new Reg2(RegisterContext{m_adapter, [&s = m_settings] { return s.nSMBAddr; }}, this);
    column->setObjectName(controlName("Reg2_i", index));
    return column;
}

Reg2* Form2::addColumn(int index) {
    const Reg2* previous = Reg2_i[index - 1];
    auto* column = makeColumn(index);
    column->setGeometry(previous->x() + previous->width(), previous->y(), previous->width(),
                        previous->height());
    column->show();
    Reg2_i.push_back(column);
    return column;
}

void Form2::Form_Load() {
    const QString name = QString::fromLatin1(kTestRegisterFile);
    try {
        DefinitionReader file =
            DefinitionReader::open(programinfo::pathInFolder(name), kItemsPerRecord);
        int n = 0;
        while (!file.atEnd()) {
            const DefinitionRecord record = file.readRecord();
            if (record.isComment()) continue;
            Reg2* column = n == 0 ? Reg2_i[0] : addColumn(n);
            column->setCaption(record.items.value(kTitleItem));
            column->setAddress(record.number(kAddressItem));
            // The records carry no write flag, so no column is writable: every one hides Write.
            column->setReadOnly(false);
            column->setBitDescription(record.items.value(kBitNamesItem));
            ++n;
        }
        file.close();
    } catch (const std::exception& e) {
        showFileFailure(QStringLiteral("File ") + name, e);
    }
}

void Form2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

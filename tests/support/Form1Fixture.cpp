#include "support/Form1Fixture.h"

#include <QFile>
#include <QLocale>
#include <utility>

#include "adapter/DispIds.h"

QString localNumber(const char* text) {
    const QLocale system = QLocale::system();
    QString out;
    for (const QChar c : QString::fromLatin1(text)) {
        if (c == QLatin1Char('.'))
            out += system.decimalPoint();
        else if (c == QLatin1Char(','))
            out += system.groupSeparator();
        else
            out += c;
    }
    return out;
}

void ReentrantDialogs::message(const QString& text, const QString& title) {
    ScriptedDialogs::message(text, title);
    if (auto f = std::exchange(duringMessage, nullptr)) f();
}

void Form1Fixture::load(const QByteArray& registers) {
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("Registers.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(registers), registers.size());
    f.close();
    machine.folder = dir.path();
    adapter.script().handler = [this](int dispId, std::vector<AutomationArg>& args) {
        if (dispId == dispid::kListFree) {  // one adapter free, so start-up opens it
            *args[1].ref = AutomationValue(std::int32_t(1));
            *args[2].ref = AutomationValue(QStringLiteral("UA3320"));
        }
        if (dispId != dispid::kReadWord) return AutomationValue(std::int16_t(0));
        const auto it = chip.find(args[0].get().toInt());
        if (it == chip.end()) return AutomationValue(readFailure);
        *args[1].ref = AutomationValue(it->second);
        return AutomationValue(std::int16_t(0));
    };
    form = std::make_unique<Form1>(adapter.link());
    form->Form_Load();
    ASSERT_TRUE(dlg.shown.empty()) << "start-up showed: " << dlg.shown[0].text.toStdString();
    adapter.script().calls.clear();
}

void Form1Fixture::TearDown() { form.reset(); }

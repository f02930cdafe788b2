// The "SMB Address..." prompt of the main window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "adapter/DispIds.h"
#include "adapter/frmUSB.h"
#include "registers/Reg1.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedControl.h"
#include "support/ScriptedDialogs.h"
#include "windows/Form1.h"
#include "windows/modSettings.h"

namespace {

// Each test gets a fresh main window built on a scripted adapter, scripted dialogs and its own
// settings, so a prompt's answer and the address it sets can be read back directly.
class SmbAddress : public ::testing::Test {
  protected:
    void SetUp() override { form = std::make_unique<Form1>(adapter.link(), settings, about); }
    void TearDown() override { form.reset(); }

    // Answers the prompt with `text`; the empty text is what the box gives on Cancel.
    void answer(const QString& text) {
        // The answer is queued before the menu fires, because the prompt is shown and answered
        // within trigger().
        dialogs.inputAnswers.push_back(text);
        ui(*form).mnuSMBAddr->trigger();
    }

    ScriptedAdapter adapter;
    ScriptedDialogs dialogs;
    modSettings settings;
    AboutOpener about;
    std::unique_ptr<Form1> form;
};

// A negative 16-bit address is shown as its two's-complement bits: -1 gives 0xFFFF and -32768
// gives 0x8000. Zero has no padding and shows as 0x0.
TEST_F(SmbAddress, DefaultTextIsTheAddressInUpperCaseHex) {
    const std::vector<std::pair<std::int16_t, QString>> cases = {
        {36, "0x24"}, {0, "0x0"}, {-1, "0xFFFF"}, {0x7ABC, "0x7ABC"}, {-32768, "0x8000"}};
    for (const auto& [addr, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        // Clearing first leaves only this case's prompt in shown.
        dialogs.clear();
        settings.nSMBAddr = addr;
        answer(QString());  // Cancel
        ASSERT_EQ(dialogs.shown.size(), 1u);
        const auto& box = dialogs.shown[0];
        EXPECT_EQ(box.kind, ScriptedDialogs::Shown::Input);
        EXPECT_EQ(box.text, "Enter SMB address in hex units. Example 0x12");
        EXPECT_EQ(box.title, "SMB address");
        EXPECT_EQ(box.defaultText, text);
        // Cancel leaves the address as it was.
        EXPECT_EQ(settings.nSMBAddr, addr);
    }
}

TEST_F(SmbAddress, AnswersSetTheAddressOnlyForNumbersFromAboveZeroTo32767) {
    constexpr std::int16_t kBefore = 36;
    const std::vector<std::pair<QString, std::int16_t>> cases = {
        {"0x24", 36},  // OK on the default text
        {"0x12", 18},
        {"0X12", 18},
        {"&H12", 18},
        {"&h12", 18},
        {"12", 12},  // no prefix: decimal
        {" 1 2 ", 12},
        {"0x7FFF", 32767},
        {"0x8000", kBefore},  // negative as a 16-bit value
        {"0xFFFF", kBefore},
        {"0x10000", kBefore},  // beyond 16 bits
        {"0x00012", 18},       // leading zeros: five digits, value in range
        {"0x0000FFFF", kBefore},
        {"0x123456789", kBefore},  // more than eight hex digits
        {"0x000000012", kBefore},
        {"&O17", 15},
        {"1.5", 2},
        {"2.5", 2},
        {"0.4", 0},
        {"0.5", 0},
        {"32767.5", kBefore},
        {"1e10", kBefore},
        {"1e999", kBefore},
        {"0x1G", 1},  // hex digits stop at G
        {"0x", kBefore},
        {"10x12", 1},  // becomes 1&h12
        {"a0x12", kBefore},
        {"-5", kBefore},
        {"0", kBefore},
        {"abc", kBefore},
        {"", kBefore},  // Cancel
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        // The address is reset before each answer, so a rejected one shows up as 36. For example,
        // "0x8000" reads as -32768 in 16 bits and is refused.
        settings.nSMBAddr = kBefore;
        answer(text);
        EXPECT_EQ(settings.nSMBAddr, expected);
    }
    // A refused answer is dropped silently; no message box appears.
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(SmbAddress, ARowsNextReadGoesToTheNewAddress) {
    settings.nSMBAddr = 36;
    answer("0x12");
    // outs[1] carries the word the read returns, 0x1234, which the row shows as "1234".
    ControlScript::Reply ok;
    ok.outs[1] = AutomationValue(std::int16_t(0x1234));
    adapter.script().reply(dispid::kReadWord, ok);
    rowOf(*form, 0)->setAddress(0x14);
    rowOf(*form, 0)->Read();
    const auto reads = adapter.script().callsTo(dispid::kReadWord);
    ASSERT_EQ(reads.size(), 1u);
    ASSERT_EQ(reads[0].args.size(), 3u);
    // args[2] is the device address, now 0x12 = 18. args[0] is the row's command code, 0x14.
    EXPECT_EQ(reads[0].args[2].toInt(), 18);
    EXPECT_EQ(reads[0].args[0].toInt(), 0x14);
    EXPECT_EQ(rowOf(*form, 0)->Value(), "1234");
    EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace

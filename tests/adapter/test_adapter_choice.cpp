// The choice of adapter control from the command line, on a fake kernel.
#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <sstream>

#include "adapter/AdapterChoice.h"
#include "adapter/AdapterLink.h"
#include "adapter/I2cDevAdapter.h"
#include "adapter/SimulatedAdapter.h"
#include "adapter/frmUSB.h"
#include "support/FakeI2cKernel.h"

namespace {

// Puts a program name in front of `arguments`, as a real command line has, and hands the parsed
// result to adapterOptions. A parse error fails the test, shows the parser's text, and still goes
// on to adapterOptions.
std::optional<AdapterOptions> parse(const QStringList& arguments, std::ostream& err) {
    QCommandLineParser parser;
    addAdapterOptions(parser);
    EXPECT_TRUE(parser.parse(QStringList{QStringLiteral("tz58306")} + arguments))
        << parser.errorText().toStdString();
    return adapterOptions(parser, err);
}

// Each case gives the arguments and whether they are accepted, and for accepted ones the expected
// simulated flag and adapter name. The refused cases are both options together, an empty name, and
// a name with a comma in it.
TEST(AdapterOptions, AreReadFromTheCommandLineAndRefusedWhenTheyCannotBeFollowed) {
    struct Case {
        QStringList arguments;
        bool accepted;
        bool simulated;
        QString adapter;
    } cases[] = {
        {{}, true, false, {}},
        {{"--simulated"}, true, true, {}},
        {{"--adapter", "i2c-3"}, true, false, "i2c-3"},
        {{"--adapter=/dev/i2c-3"}, true, false, "/dev/i2c-3"},
        {{"--adapter", "i2c-5 CP2112 SMBus Bridge on hidraw0"},
         true,
         false,
         "i2c-5 CP2112 SMBus Bridge on hidraw0"},
        {{"--simulated", "--adapter", "i2c-3"}, false, false, {}},
        {{"--adapter", ""}, false, false, {}},
        {{"--adapter", "/dev/i2c-3,4"}, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        std::ostringstream err;
        const auto options = parse(c.arguments, err);
        ASSERT_EQ(options.has_value(), c.accepted);
        if (!c.accepted) {
            // rfind from position 0 can only match at the start, so this checks that the message
            // begins with the program's prefix; an accepted case must write nothing at all.
            EXPECT_EQ(err.str().rfind("tz58306: ", 0), 0u) << err.str();
            continue;
        }
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(options->simulated, c.simulated);
        EXPECT_EQ(options->adapter, c.adapter);
    }
}

TEST(AdapterOptions, AreOfferedInTheHelp) {
    QCommandLineParser parser;
    addAdapterOptions(parser);
    const QString help = parser.helpText();
    EXPECT_TRUE(help.contains(QStringLiteral("--simulated"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("--adapter <name>"))) << help.toStdString();
}

class AdapterChoiceTest : public ::testing::Test {
  protected:
    // Each test starts with bus 0, a controller that is not on USB, with a register chip at 0x12;
    // the first test shows that this bus alone still leads to the simulated adapter.
    void SetUp() override {
        kernel
            ->addBus(0, "SMBus I801 adapter at efa0", "/sys/devices/pci0000:00/0000:00:1f.4/i2c-0",
                     "i801_smbus")
            .chips[0x12] = FakeI2cKernel::registerChip();
    }
    // Adds a bus whose sysfs path lies under a USB port, with the bridge's name and driver. The
    // bus number defaults to 6, which the expected messages and device paths repeat.
    void plugInUsbAdapter(int bus = 6) {
        kernel->addBus(bus, "CP2112 SMBus Bridge on hidraw2",
                       "/sys/devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0/"
                       "0003:10C4:EA90.0004/i2c-" +
                           std::to_string(bus),
                       "cp2112");
    }
    // A TV stick: its tuner and demodulator sit on a bus of its own, with something at the
    // charger's address.
    void plugInTvTuner(int bus) {
        kernel
            ->addBus(
                bus, "em28xx #0",
                "/sys/devices/pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0/i2c-" + std::to_string(bus),
                "em28xx")
            .chips[0x12] = FakeI2cKernel::registerChip();
    }
    // The program's start-up on the chosen control: the first free adapter listed and opened.
    bool startUp(const AdapterControlFactory& factory) {
        // A new link replaces the previous one, so its control is built afresh from `factory`; the
        // result is whether opening the first free device succeeded.
        link = std::make_unique<AdapterLink>(factory);
        return link->usb().OpenFirstFreeDevice();
    }

    // Shared with every chosen control, so buses added after one choice show up at the next, and
    // the tests read `calls` and openPaths from it afterwards.
    std::shared_ptr<FakeI2cKernel> kernel = std::make_shared<FakeI2cKernel>();
    std::ostringstream err;
    std::unique_ptr<AdapterLink> link;
};

TEST_F(AdapterChoiceTest, WithoutOptionsTheFirstUsbAdapterElseTheSimulatedOne) {
    auto factory = chooseAdapterControl(AdapterOptions{}, err, kernel);
    // Calling the factory builds a control, so its dynamic type shows which kind was chosen.
    EXPECT_NE(dynamic_cast<SimulatedAdapter*>(factory().get()), nullptr);
    EXPECT_EQ(err.str(),
              "tz58306: no USB-to-I2C adapter found, using the simulated adapter "
              "(--adapter names another bus)\n");
    EXPECT_TRUE(startUp(factory));
    // Zero kernel calls: the start-up on the simulated adapter never reached the fake kernel.
    EXPECT_EQ(kernel->calls, 0);

    // Emptied so that the next check sees only the second choice's messages.
    err.str({});
    plugInUsbAdapter();
    factory = chooseAdapterControl(AdapterOptions{}, err, kernel);
    EXPECT_EQ(err.str(),
              "tz58306: using the USB adapter \"i2c-6 CP2112 SMBus Bridge on hidraw2\"\n");
    EXPECT_TRUE(startUp(factory));
    EXPECT_EQ(kernel->openPaths(), std::vector<std::string>{"/dev/i2c-6"});
}

TEST_F(AdapterChoiceTest, ABusOnUsbThatIsNoBridgesIsNamedButOpenedOnlyWhenNamed) {
    plugInTvTuner(5);
    auto factory = chooseAdapterControl(AdapterOptions{}, err, kernel);
    EXPECT_NE(dynamic_cast<SimulatedAdapter*>(factory().get()), nullptr);
    EXPECT_EQ(err.str(),
              "tz58306: not opened unless named with --adapter: i2c-5 em28xx #0 (driver em28xx)\n"
              "tz58306: no USB-to-I2C adapter found, using the simulated adapter "
              "(--adapter names another bus)\n");

    // With an adapter plugged in as well, the adapter is the one, whatever the bus numbers.
    err.str({});
    // Bus 7 comes after bus 5, so the pick follows the bridge's kind and not the lower bus number.
    plugInUsbAdapter(7);
    factory = chooseAdapterControl(AdapterOptions{}, err, kernel);
    EXPECT_EQ(err.str(),
              "tz58306: not opened unless named with --adapter: i2c-5 em28xx #0 (driver em28xx)\n"
              "tz58306: using the USB adapter \"i2c-7 CP2112 SMBus Bridge on hidraw2\"\n");
    ASSERT_TRUE(startUp(factory));
    EXPECT_EQ(kernel->openPaths(), std::vector<std::string>{"/dev/i2c-7"});
    // Drops the link of the automatic choice before the named one starts up; the openPaths check
    // below expects only i2c-5.
    link.reset();

    // Named, it opens.
    ASSERT_TRUE(startUp(chooseAdapterControl(AdapterOptions{false, "i2c-5"}, err, kernel)));
    EXPECT_EQ(kernel->openPaths(), std::vector<std::string>{"/dev/i2c-5"});
}

TEST_F(AdapterChoiceTest, SimulatedWinsOverAPluggedInAdapter) {
    plugInUsbAdapter();
    auto factory = chooseAdapterControl(AdapterOptions{true, {}}, err, kernel);
    EXPECT_NE(dynamic_cast<SimulatedAdapter*>(factory().get()), nullptr);
    EXPECT_EQ(err.str(), "tz58306: using the simulated adapter (--simulated)\n");
    EXPECT_TRUE(startUp(factory));
    EXPECT_EQ(kernel->calls, 0);
}

TEST_F(AdapterChoiceTest, ANamedBusIsTheOneFreeAdapterTheStartUpOpens) {
    plugInUsbAdapter();
    // The bare bus name and the device path both name bus 0, and each must open /dev/i2c-0 even
    // though a USB bridge is plugged in as well.
    for (const QString& name : {QStringLiteral("i2c-0"), QStringLiteral("/dev/i2c-0")}) {
        SCOPED_TRACE(name.toStdString());
        err.str({});
        auto factory = chooseAdapterControl(AdapterOptions{false, name}, err, kernel);
        EXPECT_EQ(err.str(),
                  "tz58306: using the adapter \"" + name.toStdString() + "\" (--adapter)\n");
        ASSERT_TRUE(startUp(factory));
        EXPECT_EQ(kernel->openPaths(), std::vector<std::string>{"/dev/i2c-0"});
        std::int16_t word = 0, chip = 0x24;
        // A word read through the opened bus must return 0; 0x24 is twice the 0x12 at which SetUp
        // put the register chip.
        EXPECT_EQ(link->usb().ReadSMBusWord_(0x01, word, chip), 0);
    }

    // A name that opens nothing fails the start-up, with the reason on the error stream.
    err.str({});
    // No bus 42 was added to the fake kernel, so opening fails and the start-up returns false.
    EXPECT_FALSE(startUp(chooseAdapterControl(AdapterOptions{false, "i2c-42"}, err, kernel)));
    EXPECT_NE(err.str().find("cannot open the adapter \"i2c-42\" (/dev/i2c-42)"), std::string::npos)
        << err.str();
}

}  // namespace

/*
 * Reads the adapter options from the command line and turns them into the factory that makes the
 * run's adapter control, writing each decision as one line on the error stream. addAdapterOptions
 * must register --simulated and --adapter before the parser runs; adapterOptions then refuses
 * conflicting or malformed values. chooseAdapterControl tries, in this order, the simulated
 * adapter, the named i2c-dev bus, the first USB-to-I2C bridge found, and finally the simulated
 * adapter again.
 */
#include "adapter/AdapterChoice.h"

#include <QCommandLineParser>
#include <QStringList>
#include <ostream>

#include "adapter/I2cDevAdapter.h"
#include "adapter/SimulatedAdapter.h"
#include "platform/ProgramInfo.h"

namespace {

// Registration and lookup both use these names, so one constant per option keeps them matching.
const QString kSimulated = QStringLiteral("simulated");
const QString kAdapter = QStringLiteral("adapter");

void say(std::ostream& err, const QString& line) { writeErrorLine(err, line); }

AdapterControlFactory i2cDev(std::shared_ptr<I2cDevSystem> system, std::ostream& err,
                             const QString& only) {
    // The lambda copies the shared system and the name, but it holds err by reference, so the
    // stream must outlive every control the factory makes. Each call of the factory makes a new
    // I2cDevAdapter.
    return [system = std::move(system), &err, only] {
        return std::make_unique<I2cDevAdapter>(system, err, only);
    };
}

}  // namespace

void addAdapterOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption(
        kSimulated, QStringLiteral("Use the built-in simulated adapter, even when a USB adapter "
                                   "is plugged in.")));
    // The value name "name" makes --adapter take an argument, which adapterOptions reads with
    // parser.value.
    parser.addOption(QCommandLineOption(
        kAdapter,
        QStringLiteral("Use the I2C adapter <name>: an i2c-dev bus by its name (i2c-3) or its "
                       "device path (/dev/i2c-3). Without this option the first USB-to-I2C "
                       "adapter (CP2112, MCP2221, FT260, i2c-tiny-usb, ...) is used, else the "
                       "simulated one."),
        QStringLiteral("name")));
}

std::optional<AdapterOptions> adapterOptions(const QCommandLineParser& parser, std::ostream& err) {
    AdapterOptions options;
    options.simulated = parser.isSet(kSimulated);
    const bool named = parser.isSet(kAdapter);
    // This is read even when the option is absent, and it is empty then, so the comma check below
    // passes for an unnamed adapter.
    options.adapter = parser.value(kAdapter);
    // The conflict is checked first. "--adapter=" alone passes it, but then has named true and an
    // empty value, and is refused by the next test.
    if (options.simulated && named) {
        say(err, QStringLiteral("--simulated and --adapter exclude each other"));
        return std::nullopt;
    }
    if (named && options.adapter.isEmpty()) {
        say(err, QStringLiteral("--adapter needs the name of an adapter, e.g. i2c-3"));
        return std::nullopt;
    }
    if (options.adapter.contains(u',')) {
        say(err, QStringLiteral("the adapter name \"%1\" holds a comma, which no adapter name "
                                "may hold")
                     .arg(options.adapter));
        return std::nullopt;
    }
    return options;
}

AdapterControlFactory chooseAdapterControl(const AdapterOptions& options, std::ostream& err,
                                           std::shared_ptr<I2cDevSystem> system) {
    // --simulated skips the bus scan entirely, so no "not opened" line is written.
    if (options.simulated) {
        say(err, QStringLiteral("using the simulated adapter (--simulated)"));
        return SimulatedAdapter::factory();
    }
    // The name is passed on without checking that such a bus exists; the i2c-dev control is left
    // to offer and open it.
    if (!options.adapter.isEmpty()) {
        say(err, QStringLiteral("using the adapter \"%1\" (--adapter)").arg(options.adapter));
        return i2cDev(std::move(system), err, options.adapter);
    }
    // Bridges are collected by their listed name. Every other USB bus gets a text with its driver,
    // or "unknown" when the driver is empty, for the line below.
    QStringList bridges, others;
    for (const auto& bus : I2cDevAdapter::usbBuses(*system)) {
        if (bus.bridge())
            bridges << bus.listedName;
        else
            others << QStringLiteral("%1 (driver %2)")
                          .arg(bus.listedName,
                               bus.driver.isEmpty() ? QStringLiteral("unknown") : bus.driver);
    }
    // A bus on USB that is no USB-to-I2C bridge's belongs to something else (a TV tuner, a
    // camera): named, it opens, but never by default.
    if (!others.isEmpty())
        say(err, QStringLiteral("not opened unless named with --adapter: %1")
                     .arg(others.join(QStringLiteral(", "))));
    if (bridges.isEmpty()) {
        say(err, QStringLiteral("no USB-to-I2C adapter found, using the simulated adapter "
                                "(--adapter names another bus)"));
        return SimulatedAdapter::factory();
    }
    say(err, QStringLiteral("using the USB adapter \"%1\"").arg(bridges.front()));
    // The empty name leaves the choice of bus to the i2c-dev control; the line above names
    // bridges.front(), the first bridge in the scan's order.
    return i2cDev(std::move(system), err, QString());
}

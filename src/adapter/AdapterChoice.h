#pragma once
#include <QString>
#include <iosfwd>
#include <memory>
#include <optional>

#include "adapter/AdapterControl.h"
#include "adapter/I2cDevSystem.h"

class QCommandLineParser;

// The program's choice of adapter control, from its command line.
struct AdapterOptions {
    bool simulated = false;  // --simulated
    QString adapter;         // --adapter NAME; empty when not given
};

// Adds --simulated and --adapter NAME to the program's options.
void addAdapterOptions(QCommandLineParser& parser);

// The adapter options of a parsed command line; nullopt, with a line on `err`, when they cannot
// be followed: both options at once, an empty name, or a name with a comma (the adapter list's
// separator, which would cut the name short).
std::optional<AdapterOptions> adapterOptions(const QCommandLineParser& parser, std::ostream& err);

// The control the program runs on, said in one line on `err`; `system` holds the run's i2c-dev
// system calls, and the i2c-dev control it makes keeps it:
// --simulated: the simulated adapter;
// --adapter NAME: the i2c-dev control offering NAME as its one free adapter (any i2c-dev bus by
//   its name, or a device path opened as given), so that the start-up lists and opens it;
// neither: the i2c-dev control when a USB-to-I2C bridge is present (the start-up opens the first),
//   else the simulated adapter; other buses on USB are named on `err`, never opened.
AdapterControlFactory chooseAdapterControl(const AdapterOptions& options, std::ostream& err,
                                           std::shared_ptr<I2cDevSystem> system);

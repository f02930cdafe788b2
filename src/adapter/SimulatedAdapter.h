#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "adapter/AdapterControl.h"

// The board the simulated adapter talks to: one tz58306 charger chip and one 256-byte EEPROM.
// It outlives the control instances, so the chip keeps its registers when the adapter is closed
// and opened again, as a real chip on a powered board does.
struct SimulatedBoard {
    static constexpr std::int16_t kChipTarget = 0x24;    // 36
    static constexpr std::int16_t kEepromTarget = 0xA0;  // 160

    SimulatedBoard();  // power-on contents

    // The chip's 16-bit registers by command code.
    std::array<std::int16_t, 256> registers{};
    // The chip's byte memory behind the I2C block transfers with a command code: a block at
    // command code c covers bytes c, c+1, ... (wrapping after 255).
    std::array<std::uint8_t, 256> blockMemory{};
    // The EEPROM's bytes by byte address.
    std::array<std::uint8_t, 256> eeprom{};
    // Last values given to the adapter's I2C power and wire control.
    std::int32_t i2cPower = 0;
    std::int32_t i2cWireControl = 0;
};

// The program's built-in adapter control: it runs the program on a machine without an adapter.
// It lists one free adapter, opens and closes it, and emulates the board above for the register
// words (operations 1, 2), the error status (13), the I2C blocks with a command code (17, 18),
// the I2C multi-operation (12: power, wire control, EEPROM byte write and read) and the version
// (26). Every other operation returns adaptercodes::kSimNotSupported. It never waits and always
// answers the same way to the same calls. Its codes stand in AdapterCodes.h.
class SimulatedAdapter : public AdapterControl {
  public:
    static QString adapterName() { return QStringLiteral("UA3320-SIM"); }
    static constexpr std::int16_t kVersion = 2;
    static constexpr std::int16_t kRevision = 5;

    explicit SimulatedAdapter(std::shared_ptr<SimulatedBoard> board);
    AutomationValue invoke(int dispId, std::vector<AutomationArg>& args) override;

    // Makes simulated adapters that all talk to `board`, one board for every control it makes.
    static AdapterControlFactory factory(
        std::shared_ptr<SimulatedBoard> board = std::make_shared<SimulatedBoard>());

  private:
    std::int16_t transfer(int dispId, std::vector<AutomationArg>& args);
    std::int16_t readWord(std::vector<AutomationArg>& args);
    std::int16_t writeWord(std::vector<AutomationArg>& args);
    std::int16_t readBlockWithCmd(std::vector<AutomationArg>& args);
    std::int16_t writeBlockWithCmd(std::vector<AutomationArg>& args);
    std::int16_t i2cMulti(std::vector<AutomationArg>& args);
    std::int16_t version(std::vector<AutomationArg>& args);

    std::shared_ptr<SimulatedBoard> m_board;
    bool m_open = false;
    std::int16_t m_lastStatus = 0;
};

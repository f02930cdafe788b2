#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "adapter/AdapterControl.h"
#include "adapter/ChargerAddress.h"

// The board the simulated adapter talks to: one tz58306 charger chip and one 256-byte EEPROM.
// It outlives the control instances, so the chip keeps its registers when the adapter is closed
// and opened again, as a real chip on a powered board does.
//
// How the chip's transfers reach its registers:
// - A word transfer (operations 1 and 2) reads or writes the 16-bit register at its command code.
// - An I2C block with a command code c (operations 17 and 18) reaches the same registers, in SMBus
//   byte order: byte 0 is the low byte of register c, byte 1 its high byte, byte 2 the low byte
//   of register c+1, byte 3 its high byte, and so on. The register pointer is eight bits wide, so
//   a block that runs past register FF goes on at register 00. A block that ends on a low byte
//   leaves that register's high byte as it was. A block holds 0 to 257 bytes, as many as the
//   adapter window's transfer buffer and the I2C tool window's data block; a longer one is
//   refused (adaptercodes::kSimBadArgument) and nothing is moved.
// - The two ID registers, FE (manufacturer) and FF (device), are read-only. A write that reaches
//   one, as a word or inside a block, is still accepted by the transfer (result 0), as the chip
//   acknowledges every byte on the bus; the ID register keeps its word, every other byte of the
//   block is written, and the error status (operation 13) then reports
//   adaptercodes::kSimReadOnlyRegister.
struct SimulatedBoard {
    static constexpr std::int16_t kChipTarget = kChargerSmbAddr;
    static constexpr std::int16_t kEepromTarget = kEepromTargetAddr;
    static constexpr std::uint8_t kManufacturerId = 0xFE;
    static constexpr std::uint8_t kDeviceId = 0xFF;

    SimulatedBoard();  // power-on contents

    static bool isReadOnly(std::uint8_t command) {
        return command == kManufacturerId || command == kDeviceId;
    }
    // Byte i of a block at command code c, in the order above.
    std::uint8_t blockByte(std::uint8_t c, int i) const;
    // Stores byte i of a block at command code c; false, with nothing stored, when it falls in a
    // read-only register.
    bool setBlockByte(std::uint8_t c, int i, std::uint8_t byte);

    // The chip's 16-bit registers by command code.
    std::array<std::int16_t, 256> registers{};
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
// (26). Every other operation returns adaptercodes::kSimNotSupported, except an SMBus block write
// (3) of no byte, which is refused as a bad argument (adaptercodes::kSimBadArgument) as every
// adapter control refuses it. The error status is the
// outcome of the last transfer: its code when the transfer was refused, the board's status after
// an accepted one (see SimulatedBoard). It never waits and always answers the same way to the
// same calls. Its codes stand in AdapterCodes.h.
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
    std::shared_ptr<SimulatedBoard> m_board;
    bool m_open = false;
    std::int16_t m_lastStatus = 0;
};

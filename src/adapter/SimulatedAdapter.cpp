#include "adapter/SimulatedAdapter.h"

#include <utility>

#include "adapter/AdapterCodes.h"
#include "adapter/AutomationArgs.h"
#include "adapter/DispIds.h"

using namespace adaptercodes;

namespace {

// What an emulated transfer works on: the board, and what the error status reports after the
// transfer when the transfer is accepted.
struct Emulation {
    SimulatedBoard& board;
    std::int16_t acceptedStatus = 0;
};

std::int16_t readWord(Emulation& on, const AutomationArgs& args) {
    std::int32_t cmd = 0, target = 0;
    if (!args.count(3) || !args.byte(0, cmd) || !args.byRef(1) || !args.word(2, target))
        return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    args.ref(1) = on.board.registers[std::size_t(cmd)];
    return 0;
}

std::int16_t writeWord(Emulation& on, const AutomationArgs& args) {
    std::int32_t cmd = 0, word = 0, target = 0;
    if (!args.count(3) || !args.byte(0, cmd) || !args.word(1, word) || !args.word(2, target))
        return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    if (SimulatedBoard::isReadOnly(std::uint8_t(cmd)))
        on.acceptedStatus = kSimReadOnlyRegister;
    else
        on.board.registers[std::size_t(cmd)] = static_cast<std::int16_t>(word & 0xFFFF);
    return 0;
}

std::int16_t readBlockWithCmd(Emulation& on, const AutomationArgs& args) {
    std::int32_t cmd = 0, count = 0, target = 0;
    if (!args.count(4) || !args.byte(0, cmd) || !args.byRef(1) || !args.byRef(2) ||
        !args.blockCount(2, count) || !args.word(3, target))
        return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    // Fill the caller's buffer in place when it can hold the block, else hand back one of ours.
    AutomationValue& buffer = args.ref(1);
    auto* bytes = std::get_if<ByteArray>(&buffer.v);
    if (!bytes || bytes->size() < std::size_t(count)) {
        buffer = ByteArray(kBlockBufferSize, 0);
        bytes = std::get_if<ByteArray>(&buffer.v);
    }
    for (std::int32_t i = 0; i < count; ++i)
        (*bytes)[std::size_t(i)] = on.board.blockByte(std::uint8_t(cmd), i);
    args.ref(2) = std::int16_t(count);
    return 0;
}

std::int16_t writeBlockWithCmd(Emulation& on, const AutomationArgs& args) {
    std::int32_t cmd = 0, count = 0, target = 0;
    if (!args.count(4) || !args.byte(0, cmd) || !args.blockCount(2, count) || !args.word(3, target))
        return kSimBadArgument;
    const auto data = args.bytes(1, count);
    if (!data) return kSimBadArgument;
    if (target != SimulatedBoard::kChipTarget) return kSimNoAnswer;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!on.board.setBlockByte(std::uint8_t(cmd), i, (*data)[std::size_t(i)]))
            on.acceptedStatus = kSimReadOnlyRegister;
    }
    return 0;
}

std::int16_t i2cMulti(Emulation& on, const AutomationArgs& args) {
    std::int32_t operation = 0;
    if (!args.count(4) || !args.integer(0, operation)) return kSimBadArgument;
    std::int32_t a = 0, b = 0, c = 0;
    switch (operation) {
        case dispid::kI2CPower:
        case dispid::kI2CWireControl:
            if (!args.byte(1, a)) return kSimBadArgument;
            (operation == dispid::kI2CPower ? on.board.i2cPower : on.board.i2cWireControl) = a;
            return 0;
        case dispid::kI2CWriteByte:
            if (!args.word(1, a) || !args.byte(2, b) || !args.byte(3, c)) return kSimBadArgument;
            if (a != SimulatedBoard::kEepromTarget) return kSimNoAnswer;
            on.board.eeprom[std::size_t(b)] = std::uint8_t(c);
            return 0;
        case dispid::kI2CReadByte:
            if (!args.word(1, a) || !args.byte(2, b) || !args.byRef(3)) return kSimBadArgument;
            if (a != SimulatedBoard::kEepromTarget) return kSimNoAnswer;
            args.ref(3) = std::int16_t(on.board.eeprom[std::size_t(b)]);
            return 0;
        default:
            return kSimNotSupported;
    }
}

std::int16_t version(Emulation&, const AutomationArgs& args) {
    if (!args.count(2) || !args.byRef(0) || !args.byRef(1)) return kSimBadArgument;
    args.ref(0) = SimulatedAdapter::kVersion;
    args.ref(1) = SimulatedAdapter::kRevision;
    return 0;
}

using Operation = std::int16_t (*)(Emulation&, const AutomationArgs&);
constexpr std::pair<int, Operation> kEmulated[] = {
    {dispid::kReadWord, readWord},
    {dispid::kWriteWord, writeWord},
    {dispid::kI2CBlockReadWithCmd, readBlockWithCmd},
    {dispid::kI2CBlockWriteWithCmd, writeBlockWithCmd},
    {dispid::kI2CMulti, i2cMulti},
    {dispid::kVersion, version},
};

// Every operation but the adapter's own list, open, close and status.
std::int16_t transfer(int dispId, bool open, Emulation& on, const AutomationArgs& args) {
    // An SMBus block holds at least one byte: a block write of none is refused as an argument
    // that does not fit, as the i2c-dev control refuses it, although the board takes no SMBus
    // block at all.
    std::int32_t count = 0;
    if (dispId == dispid::kSMBusBlockWrite && args.integer(2, 0, 0, count)) return kSimBadArgument;
    const Operation operation = operationFor(dispId, kEmulated);
    // Not emulated is an answer of the control itself, open adapter or not.
    if (!operation) return kSimNotSupported;
    if (!open) return kSimNoAdapterOpen;
    return operation(on, args);
}

}  // namespace

SimulatedBoard::SimulatedBoard() {
    // A few registers with power-on values, so that a first read shows something.
    registers[0x14] = 0x0400;  // charge current, 1024 mA
    registers[0x15] = 0x3070;  // charge voltage, 12400 mV
    registers[0x3F] = 0x1000;  // input current, 4096 mA
    registers[0xFE] = 0x0054;  // manufacturer identification
    registers[0xFF] = 0x5830;  // device identification
    eeprom.fill(0xFF);         // an erased EEPROM
}

std::uint8_t SimulatedBoard::blockByte(std::uint8_t c, int i) const {
    const auto word = std::uint16_t(registers[std::uint8_t(c + i / 2)]);
    return std::uint8_t(i % 2 ? word >> 8 : word & 0xFF);
}

bool SimulatedBoard::setBlockByte(std::uint8_t c, int i, std::uint8_t byte) {
    const std::uint8_t command = std::uint8_t(c + i / 2);
    if (isReadOnly(command)) return false;
    auto word = std::uint16_t(registers[command]);
    word = i % 2 ? std::uint16_t((word & 0x00FF) | (byte << 8))
                 : std::uint16_t((word & 0xFF00) | byte);
    registers[command] = static_cast<std::int16_t>(word);
    return true;
}

SimulatedAdapter::SimulatedAdapter(std::shared_ptr<SimulatedBoard> board)
    : m_board(std::move(board)) {}

AdapterControlFactory SimulatedAdapter::factory(std::shared_ptr<SimulatedBoard> board) {
    return [board = std::move(board)] { return std::make_unique<SimulatedAdapter>(board); };
}

AutomationValue SimulatedAdapter::invoke(int dispId, std::vector<AutomationArg>& args) {
    const AutomationArgs in(args);
    switch (dispId) {
        case dispid::kListFree:
            if (!in.byRef(1) || !in.byRef(2)) return std::int16_t(kSimBadArgument);
            // The one adapter is free unless this control has it open.
            in.ref(1) = std::int32_t(m_open ? 0 : 1);
            in.ref(2) = m_open ? QString() : adapterName();
            return std::int16_t(0);
        case dispid::kOpenByName:
            if (in.text(0) != adapterName()) return std::int16_t(-1);
            m_open = true;
            m_lastStatus = 0;
            return std::int16_t(0);
        case dispid::kClose:
            m_open = false;
            return std::int16_t(0);
        case dispid::kErrorStatus:
            return m_lastStatus;
        default: {
            Emulation on{*m_board};
            const std::int16_t result = transfer(dispId, m_open, on, in);
            m_lastStatus = result != 0 ? result : on.acceptedStatus;
            return result;
        }
    }
}

#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "adapter/AdapterCodes.h"
#include "adapter/AdapterControl.h"

// The adapter window: the only code that talks to the adapter control. One object serves the
// run (the adapter link makes it at its first use); the control instance, made by the factory it
// was given, exists only between the first operation that needs it and CloseDevice. Results follow
// one convention: 0 = success, else the control's code widened with its sign. A failure the control
// raises, and a control result outside 16 bits, are not caught here: they reach the caller as an
// exception (the latter as Failure).
//
// Parameters that the caller passes "by reference" are C++ references; the adapter may change
// them. An optional target address the caller leaves out is 0x17 (23). Byte arrays are
// std::vector<std::uint8_t>; their sizes are always checked before anything is copied into them
// (see AdapterCodes.h for the codes returned instead).
class frmUSB {
  public:
    explicit frmUSB(AdapterControlFactory makeControl);
    frmUSB(const frmUSB&) = delete;
    frmUSB& operator=(const frmUSB&) = delete;

    static constexpr std::int16_t kDefaultTargetAddr = 0x17;

    // Public operations in slot order.
    bool OpenFirstFreeDevice();
    void CloseDevice();
    void EnableErrorLog();
    // Appends one entry to "CommErr.log" while logging is on. A file that cannot be opened, or an
    // entry that cannot be written whole, raises Failure ("<file> : <system's reason>"); the file
    // then keeps exactly what it held before.
    void LogError(std::int32_t nErrNo, const QString& sErrDetail);
    void DisableErrorLog();
    void ClearErrorLog();
    std::int32_t ReadSMBusWord_(std::uint8_t ySmbCommand, std::int16_t& nData,
                                std::int16_t& nTargetAddr);
    std::int32_t ReadSMBusWord_(std::uint8_t ySmbCommand, std::int16_t& nData);
    std::int32_t ReadSMBusWord(std::uint8_t ySubCommand, std::uint8_t& yMSData,
                               std::uint8_t& yLSData, std::int16_t& nTargetAddr);
    std::int32_t ReadSMBusWord(std::uint8_t ySubCommand, std::uint8_t& yMSData,
                               std::uint8_t& yLSData);
    std::int32_t ReadSMBusBlock_(std::uint8_t ySubCommand, ByteArray& yResponse, std::int16_t& nLen,
                                 std::int16_t& nTargetAddr);
    std::int32_t ReadSMBusBlock_(std::uint8_t ySubCommand, ByteArray& yResponse,
                                 std::int16_t& nLen);
    // nReturnStrType: 0 = hex text, 1 = characters, anything else = nothing appended.
    std::int32_t ReadSMBusBlock(std::uint8_t ySubCommand, QString& sResponse,
                                std::int16_t& nTargetAddr, std::int16_t& nReturnStrType);
    std::int32_t ReadSMBusBlock(std::uint8_t ySubCommand, QString& sResponse,
                                std::int16_t& nTargetAddr);
    std::int32_t ReadSMBusBlock(std::uint8_t ySubCommand, QString& sResponse);
    bool OpenFirstUsedDevice();
    std::int32_t WriteSMBusWord_(std::uint8_t ySubCommand, std::int16_t nWord,
                                 std::int16_t nTargetAddr = kDefaultTargetAddr);
    std::int32_t WriteSMBusWord(std::uint8_t ySubCommand, std::uint8_t yMSData,
                                std::uint8_t yLSData,
                                std::int16_t nTargetAddr = kDefaultTargetAddr);
    std::int32_t WriteSMBusBlock(std::int16_t nCommand, ByteArray& DataArray,
                                 std::int16_t iNumBytes,
                                 std::int16_t nTargetAddr = kDefaultTargetAddr);
    std::int32_t WriteSMBusCommand(std::int16_t nCommand,
                                   std::int16_t nTargetAddr = kDefaultTargetAddr);
    std::int16_t CheckForError();
    std::int32_t ReadI2CBlockOnSMB_(std::uint8_t nCommand, std::int16_t& nRetLen,
                                    ByteArray& yResponse, std::int16_t& nTargetAddr);
    std::int32_t ReadI2CBlockOnSMB_(std::uint8_t nCommand, std::int16_t& nRetLen,
                                    ByteArray& yResponse);
    std::int32_t ReadI2CBlockOnSMB(std::uint8_t nCommand, std::int16_t& nRetLen, QString& sResponse,
                                   std::int16_t& nTargetAddr);
    std::int32_t ReadI2CBlockOnSMB(std::uint8_t nCommand, std::int16_t& nRetLen,
                                   QString& sResponse);
    std::int32_t WriteReadI2CBlockOnSMB(std::uint8_t nCommand, std::int16_t& nWriteLen,
                                        std::int16_t& nLenToRead, ByteArray& WriteDataArray,
                                        QString& sResponse, std::int16_t& nTargetAddr);
    std::int32_t WriteReadI2CBlockOnSMB(std::uint8_t nCommand, std::int16_t& nWriteLen,
                                        std::int16_t& nLenToRead, ByteArray& WriteDataArray,
                                        QString& sResponse);
    std::int32_t WriteI2CBlockOnSMB(std::int16_t nCommand, std::int16_t& iNumBytes,
                                    ByteArray& DataArray, std::int16_t& nTargetAddr);
    std::int32_t WriteI2CBlockOnSMB(std::int16_t nCommand, std::int16_t& iNumBytes,
                                    ByteArray& DataArray);
    std::int32_t ReadI2CBlockNoCmdOnSMB(std::int16_t& nRetLen, QString& sResponse,
                                        std::int16_t& nTargetAddr);
    std::int32_t ReadI2CBlockNoCmdOnSMB(std::int16_t& nRetLen, QString& sResponse);
    std::int32_t I2CReadBlock(std::int16_t& nWordAddr, std::int16_t& nBlockSize, QString& sResponse,
                              std::int16_t& nTargetAddress);
    std::int32_t I2CReadBlock(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                              QString& sResponse);
    std::int32_t I2CReadBlock_(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                               ByteArray& yResponse, std::int16_t& nTargetAddress);
    std::int32_t I2CReadBlock_(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                               ByteArray& yResponse);
    std::int32_t I2CWriteBlock(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                               ByteArray& DataArray, std::int16_t& nTargetAddress);
    std::int32_t I2CWriteBlock(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                               ByteArray& DataArray);
    std::int32_t I2CWireControl(std::uint8_t& nData);
    std::int32_t I2CPower(std::uint8_t& nData);
    std::int32_t I2CWriteByte(std::int16_t& nAddr, std::int16_t& nWriteData,
                              std::int16_t& nTargetAddress);
    std::int32_t I2CWriteByte(std::int16_t& nAddr, std::int16_t& nWriteData);
    std::int32_t I2CReadByte(std::int16_t& nAddr, std::int16_t& nReadData,
                             std::int16_t& nTargetAddress);
    std::int32_t I2CReadByte(std::int16_t& nAddr, std::int16_t& nReadData);
    // nData must hold 0..255; anything else returns kNotByteData without reaching the adapter.
    std::int32_t EEPower(std::int16_t& nData);
    std::int32_t EEWriteByte(std::int16_t& nAddr, std::int16_t& nWriteData);
    std::int32_t EEWrite(std::int16_t nDeviceAddress, std::int16_t nAddr, std::int16_t nWriteData);
    std::int32_t EEReadByte(std::int16_t& nAddr, std::int16_t& nWriteData, std::int16_t& nReadData);
    std::int32_t EERead(std::int16_t nDeviceAddress, std::int16_t nAddr, std::int16_t& nReadData);
    std::int32_t ReadOneWire(std::int32_t& eType, std::int16_t& nOneWireCmd, std::int16_t& nWord);
    std::int32_t WriteOneWire(std::int32_t& eType, std::int16_t& nOneWireCmd, std::int16_t& nWord);
    std::int32_t Delay(std::int32_t nTime_ms);
    std::int16_t GetUA3310Version(std::int16_t& nVersion, std::int16_t& nRevision);
    void MassEraseOption(std::int16_t& nAllow);
    AutomationValue ProgramFromSrecWithCfg(QString& sSrecFile, QString& sBcfgFile,
                                           QString& sPCfgFile);
    AutomationValue ProgramFromSrecWithCfg(QString& sSrecFile, QString& sBcfgFile);
    AutomationValue ProgramFromSrecWithCfg(QString& sSrecFile);
    AutomationValue ProgramSrec(QString& sSrecFile, std::int16_t nProtocol, std::int32_t nPlatform);
    AutomationValue ReadSrec(QString& sSrecFile, std::int16_t nProtocol, std::int32_t nPlatform);
    AutomationValue ProgramFlash(std::int32_t& nDataFlashStartAddr,
                                 std::int32_t& nInstrFlashStartAddr,
                                 AutomationValue& pDataFlashBlock, std::int32_t& nDataFlashSz,
                                 std::int32_t& nRsvdDataFlashSz, AutomationValue& pInstrFlashBlock,
                                 std::int32_t& nInstrFlashSz, std::int16_t& nTargetAddress);
    AutomationValue ProgramFlash(std::int32_t& nDataFlashStartAddr,
                                 std::int32_t& nInstrFlashStartAddr,
                                 AutomationValue& pDataFlashBlock, std::int32_t& nDataFlashSz,
                                 std::int32_t& nRsvdDataFlashSz, AutomationValue& pInstrFlashBlock,
                                 std::int32_t& nInstrFlashSz);
    AutomationValue ReadFlash(std::int32_t& nDataFlashStartAddr, std::int32_t& nInstrFlashStartAddr,
                              AutomationValue& varDFBlock, std::int32_t& nDataFlashSz,
                              AutomationValue& varIFBlock, std::int32_t& nInstrFlashSz,
                              std::int16_t& nTargetAddress);
    AutomationValue ReadFlash(std::int32_t& nDataFlashStartAddr, std::int32_t& nInstrFlashStartAddr,
                              AutomationValue& varDFBlock, std::int32_t& nDataFlashSz,
                              AutomationValue& varIFBlock, std::int32_t& nInstrFlashSz);
    std::int32_t GPIOWrite(std::int16_t nMask, std::int16_t nValue);
    std::int32_t GPIORead(std::int16_t nMask, std::int16_t& nValue);
    AutomationValue SetKelmCharacteristic1(std::int16_t nMask, std::int16_t& nValue);
    AutomationValue SetOcxCharacteristic1(std::int16_t nMask, std::int16_t& nValue);
    void SelectUA3310Port(std::int16_t& nPortNum);
    std::int32_t GetColor(std::int32_t nColorIdx, std::int32_t nDefaultColor);

  private:
    void Form_Initialize();
    AdapterControl& control();  // creates the window and control instance on need
    AutomationValue invoke(int dispId, std::vector<AutomationArg>& args);
    // Steps 2 to 4 of the result convention: status check of a write-type transfer, log entry
    // with the detail text (made only when needed, from the values after the call), result.
    std::int32_t finish(std::int16_t result, bool writeType,
                        const std::function<QString()>& detail);
    std::int32_t logged(std::int32_t result, const std::function<QString()>& detail);
    std::int32_t i2cPowerLike(std::int32_t operationNumber, const char* name, std::uint8_t& nData);
    // The control calls shared by the raw and text forms of a read: the call, the caller's
    // by-reference arguments updated, and on a result of 0 the bytes read in `bytes` (or the
    // window's own code when they do not fit). Nothing is logged here.
    std::int16_t readI2CBlockWithCmd(std::uint8_t nCommand, std::int16_t& nRetLen,
                                     std::int16_t& nTargetAddr, ByteArray& bytes);
    std::int16_t readI2CBlockAt(std::int16_t& nWordAddr, std::int16_t& nBlockSize,
                                std::int16_t& nTargetAddress, ByteArray& bytes);
    std::int16_t oneWire(int dispId, std::int32_t& eType, std::int16_t& nOneWireCmd,
                         std::int16_t& nWord);

    AdapterControlFactory m_makeControl;
    QString m_sErrLogFile;
    bool m_bPortOne = false;                   // set by SelectUA3310Port; nothing reads it
    std::unique_ptr<AdapterControl> Tulvane1;  // the hosted control; exists while the window does
};

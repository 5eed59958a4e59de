#pragma once

// The ids of the serial log's and the host's texts that the link's own files write: one list,
// so that a text is named the same wherever it is written.
namespace comm {

enum LinkText : int {
    TextWrite = 21001,
    TextRead = 21002,
    TextConnectStarted = 21003,
    TextConnectFinished = 21004,
    TextNoResponse = 21005,
    TextBreak = 21006,
    TextFraming = 21007,
    TextOverrun = 21008,
    TextRxOver = 21009,
    TextParity = 21010,
    TextTxFull = 21011,
    TextDeviceControl = 21012,
    TextIrDAConnected = 21013,
    TextPortOpenFailed = 21014,
    TextUploadStarted = 21015,
    TextUploadFinished = 21016,
    TextUploadFailed = 21017,
    TextCalibrationFailed = 21018,
    TextClearStarted = 21019,
    TextClearFinished = 21020,
    TextClearFailed = 21021,
    TextPowerOffStarted = 21022,
    TextPowerOffFinished = 21023,
    TextLiveReadingTimeOut = 21024,
    TextDumpStarted = 21025,
    TextNotFinishedInTime = 21026,
    TextPortLost = 21027,
    TextPortReopened = 21028,
};

}  // namespace comm

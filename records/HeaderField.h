#pragma once

// The numbers by which GasBaseInfo addresses a record's header fields. Callers pass these
// numbers through the records' properties (and a number outside them is no field), so each
// keeps its value; the names only say which field a number means.

namespace records::HeaderField {

inline constexpr int Name = 0;
inline constexpr int Date = 1;  // the start, the alarm or the download
inline constexpr int UserID = 2;
inline constexpr int StationID = 3;
inline constexpr int SerialNo = 4;
inline constexpr int FolderID = 5;
inline constexpr int Interval = 6;
inline constexpr int Sampling = 7;
inline constexpr int Spare = 8;

}  // namespace records::HeaderField

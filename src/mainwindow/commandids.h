#pragma once

// Numeric identifiers of the main window's commands and controls. Menus, toolbar buttons and
// form controls that issue the same command share the id, and every widget of the form carries
// its id as object name "idc<id>" so that tests and the stylesheet can address it.
namespace CommandId {
inline constexpr int All = 1002;
inline constexpr int Today = 1016;
inline constexpr int Week = 1017;
inline constexpr int Month = 1018;
inline constexpr int AddTask = 1019;
inline constexpr int Homepage = 1020;
inline constexpr int ModifyTask = 1021;
inline constexpr int DeleteTask = 1022;
inline constexpr int NoHandler = 1023;
inline constexpr int StopPlaying = 1061;
inline constexpr int Help = 1063;
inline constexpr int Mail = 1068;
inline constexpr int ShutdownSet = 1075;
inline constexpr int HolidayAdd = 1082;
inline constexpr int HolidayDelete = 1083;
inline constexpr int DownloadVideoEdition = 1078;
inline constexpr int RemoveRowFromDisplay = 32787;
inline constexpr int TrayOpen = 32800;
inline constexpr int TrayHide = 32801;
inline constexpr int Backup = 32804;
inline constexpr int Import = 32805;
inline constexpr int ImportHolidays = 32806;
inline constexpr int Autostart = 32807;
inline constexpr int PlayRecord = 32808;
inline constexpr int AudioOutput = 32809;
inline constexpr int WebConsole = 32810;
inline constexpr int Announce = 32811;
inline constexpr int Emergency = 32812;
inline constexpr int Zones = 32813;
inline constexpr int About = 57664;
inline constexpr int Exit = 57665;
inline constexpr int ViewToolbar = 59392;
inline constexpr int ViewStatusBar = 59393;
} // namespace CommandId

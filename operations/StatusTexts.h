#pragma once

inline constexpr const char* kStatusWait = "Proszę czekać...";
inline constexpr const char* kStatusReadOk = "Odczyt udany.";
inline constexpr const char* kStatusReadFailed = "Odczyt nieudany!";
inline constexpr const char* kStatusWriteOk = "Zapis udany.";
inline constexpr const char* kStatusWriteFailed = "Zapis nieudany!";

#pragma once

#include <QString>

/// Byte counts as the platform's file style prints them: decimal units,
/// "Zero KB", "1 byte", "999 bytes", "12 KB", "3.4 MB", "1.23 GB".
QString formatBytes(qint64 bytes);

#pragma once

#include <QString>

class TempHome;

/// Makes PATH the folder `relative` of `home` alone (made when missing), so programs looked up by
/// name are the test's own or none; returns the folder. PATH is put back when `home` goes.
QString useSearchPath(const TempHome &home, const QString &relative);

#pragma once

#include "devmodes/SelfCheck.h"

/// The check groups of the engine self-check, in the order it runs them; each gets the run's
/// checks and its scratch folder.
namespace CoreChecks {
void exclusions(SelfCheck::Checks &checks, const SelfCheck::Scratch &scratch);
void history(SelfCheck::Checks &checks, const SelfCheck::Scratch &scratch);
/// Item kinds and dates, filters, old records, the size cache, saved actions, the Trash.
void items(SelfCheck::Checks &checks, const SelfCheck::Scratch &scratch);
/// A real application state on a prepared scan cache.
void appState(SelfCheck::Checks &checks, const SelfCheck::Scratch &scratch);
/// Versions, release replies, simulator listings (and the simulator tool when present), access probes.
void updatesAndSimulators(SelfCheck::Checks &checks, const SelfCheck::Scratch &scratch);
}

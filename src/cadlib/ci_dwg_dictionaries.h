#pragma once
// The DWG reader's dictionaries and the objects they name (dictionary
// variables, page set-ups): read from the object data and handed on as
// the binary DXF groups of the OBJECTS section.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cadlib/ci_dwg_bits.h"
#include "cadlib/ci_dwg_codes.h"
#include "cadlib/ci_dwg_groups.h"
#include "cadlib/ci_tables.h"

namespace cadlib {

/// A dictionary: its owner and its entries (name, handle reference; code
/// 3 a hard owner, others soft).
struct TDwgDictionary {
  uint64_t Owner = 0;
  std::vector<std::string> Names;
  std::vector<TdwgHandleRef> Entries;
};

/// What the reader keeps of the drawing's dictionaries, by handle.
struct TDwgDictionaries {
  std::map<uint64_t, TDwgDictionary> Dictionaries;
  std::map<uint64_t, std::string> Variables;  // DICTIONARYVAR values
  std::map<uint64_t, TciPlotSettingsData> PlotSettings;
};

using TDwgTextReader = std::function<std::string()>;

/// The data part of a dictionary behind the common object data: the
/// entry count, the cloning flags and the names. A count the remaining
/// handle bits cannot hold fails (`EdwgError`).
void ReadDwgDictionaryNames(TdwgBits& b, const TDwgTextReader& text, TciDWGVersion v,
                            uint64_t handleBitsLeft, TDwgDictionary& d);
/// The entry handles (one per name) behind the owner and reactors.
void ReadDwgDictionaryHandles(TdwgBits& h, uint64_t self, TDwgDictionary& d);
/// The page set-up part of a layout or page set-up object.
TciPlotSettingsData ReadDwgPlotSettings(TdwgBits& b, const TDwgTextReader& text, TciDWGVersion v);

/// The groups of a page set-up (behind "100 AcDbPlotSettings").
void EmitPlotSettingsGroups(TDxfGroups& g, const TciPlotSettingsData& d);
/// DICTIONARY, DICTIONARYVAR and PLOTSETTINGS objects: the root (the
/// dictionary without owner, else the first) first, the others by handle.
void EmitDwgDictionaries(TDxfGroups& g, const TDwgDictionaries& o);

}  // namespace cadlib

#pragma once

#include "settings/LockedText.h"

#include <atomic>
#include <type_traits>

// The words of the option table (settings/Options.def).

// How an option is kept in the record, stored and settled on load.
enum class OptionType {
    // A number 1..limit, stored as an integer; a stored number goes through
    // the rule of its edit (EditValueRules::settledEditValue): 9000 packets
    // become 5000, a time-out of 0 becomes 1.
    Number,
    // A Number whose edit keeps two characters: a stored 150 keeps its last
    // two digits (EditValueRules::settledIntervalValue).
    Interval,
    // On or off, stored as 1 or 0; any stored number but 0 is on.
    Flag,
    // One of the values 0..limit, stored as an integer; a stored value outside
    // them (one a later version added) is the default.
    Choice,
    // A string, stored and loaded as it is, whatever its length.
    Text,
};

// The record's member for each type: atomics, or a text under its own lock,
// because running workers read them while the UI thread's option handlers
// change them.
template <OptionType type>
using OptionStorage = std::conditional_t<
    type == OptionType::Text, LockedText,
    std::conditional_t<type == OptionType::Flag, std::atomic<bool>, std::atomic<int>>>;

enum class OptionExport {
    // Written by Export Settings and accepted from an import.
    Exported,
    // Kept in the store only: an export leaves it out, an import refuses it.
    NotExported,
};

// How the control that shows an option changes its member.
enum class OptionEdit {
    // A number edit: every change of its text is settled as its type says
    // (ClampEditValue) and the edit's value goes into the member.
    Typed,
    // A check box whose click inverts the member.
    Inverts,
    // The member takes the control's value at each change: a check box's
    // state, a combo box's index, a text edit's text.
    Follows,
    // A handler of its own (the frame's log commands, the host list) takes
    // the control's changes and sets the member; the pane only shows it.
    ByHandler,
    // No control shows it, so the save writes its default.
    NoControl,
};

// Which addresses of a name a ping or trace may use ("IP version" option).
// An address typed as such is used as typed.
enum class IpVersion {
    Automatic = 0, // the first address the name service gives
    V4Only = 1,
    V6Only = 2,
};

// The ping data edit's typing limit in characters. A longer text (pasted, or
// in the store) is kept and shown whole, but is sent as "Vel"
// (EchoRequestData).
constexpr int MaxTypedPingData = 5000;
// The ping data in the store: a pasted or stored one may be longer than
// typed, within reason (16 times the typed limit, 4 UTF-8 bytes a character).
constexpr int MaxPingDataSize = 16 * 4 * MaxTypedPingData;
// A path of any of the systems the program runs on, in UTF-8.
constexpr int MaxPathSize = 4 * 4096;

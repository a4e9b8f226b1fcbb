#pragma once

#include <functional>

class CommandTable;
class ProbeController;

// The Ping, Lookup and Trace commands (CommandId::Ping, Lookup, Trace on the
// toolbar and MenuPing, MenuLookup, MenuTrace in the menu):
// their handlers on the probe controller and their state updates, which
// enable, disable and rename them from the operation flags: a running
// operation turns its own command into Cancel and disables the others.
class OperationCommands {
public:
    struct Handlers {
        std::function<void()> ping;
        std::function<void()> lookup; // empty: the command stays disabled
        std::function<void()> trace;  // empty: the command stays disabled
    };

    static void install(CommandTable &commands, ProbeController &controller, const Handlers &handlers);
};

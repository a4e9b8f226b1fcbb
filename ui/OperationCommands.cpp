/*
 * Connects the ping, lookup and trace commands, each with a button and a menu id, to the caller's
 * handlers and to updates that read the controller's operation flags. Nothing is stored here:
 * install registers lambdas with the command table, and these work out the enabled state and the
 * text anew at each update.
 */
#include "ui/OperationCommands.h"

#include "engine/ProbeController.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

void OperationCommands::install(CommandTable &commands, ProbeController &controller, const Handlers &handlers)
{
    using namespace CommandId;
    // The updates keep this reference after install returns, so the state object has to live as
    // long as the command table can call them.
    const OperationState &state = controller.state();

    for (int id : {Ping, MenuPing})
        commands.setHandler(id, handlers.ping);
    if (handlers.lookup)
        for (int id : {Lookup, MenuLookup})
            commands.setHandler(id, handlers.lookup);
    if (handlers.trace)
        for (int id : {Trace, MenuTrace})
            commands.setHandler(id, handlers.trace);

    // OnUpdatePingButton: a continuous run also shows Cancel.
    commands.setUpdate(Ping, [&state](CommandState &ui) {
        // The update only narrows the incoming flag, so a command that arrives disabled stays
        // disabled. Ping's own flags are left out, which keeps the button usable as Cancel.
        ui.enabled = ui.enabled && !state.m_bTracing && !state.m_bLookingUp;
        ui.text = loadString(state.m_bPinging || state.m_bContinuousActive ? StringId::ButtonCancelPing
                                                                           : StringId::ButtonPing);
    });
    // OnUpdatePingMenu: a continuous run shows "&Ping".
    commands.setUpdate(MenuPing, [&state](CommandState &ui) {
        ui.enabled = ui.enabled && !state.m_bLookingUp && !state.m_bTracing;
        // With m_bPinging false and m_bContinuousActive true, the button offers Cancel while this
        // item offers a ping.
        ui.text = loadString(state.m_bPinging ? StringId::MenuCancelPing : StringId::MenuPing);
    });

    // The continuous flag is tested as well, so lookup stays disabled when a continuous run is
    // active but m_bPinging is false.
    const auto lookupEnabled = [&state] {
        return !state.m_bPinging && !state.m_bTracing && !state.m_bContinuousActive;
    };
    // lookupEnabled is captured by copy because the local lambda is gone once install returns.
    commands.setUpdate(Lookup, [&state, lookupEnabled](CommandState &ui) {
        ui.enabled = ui.enabled && lookupEnabled();
        ui.text = loadString(state.m_bLookingUp ? StringId::ButtonCancelLookup : StringId::ButtonLookup);
    });
    commands.setUpdate(MenuLookup, [&state, lookupEnabled](CommandState &ui) {
        ui.enabled = ui.enabled && lookupEnabled();
        ui.text = loadString(state.m_bLookingUp ? StringId::MenuCancelLookup : StringId::MenuLookup);
    });

    // While m_bTracing is set, trace itself passes this test and shows its cancel text, whereas
    // lookupEnabled gives false.
    const auto traceEnabled = [&state] {
        return !state.m_bPinging && !state.m_bLookingUp && !state.m_bContinuousActive;
    };
    commands.setUpdate(Trace, [&state, traceEnabled](CommandState &ui) {
        ui.enabled = ui.enabled && traceEnabled();
        ui.text = loadString(state.m_bTracing ? StringId::ButtonCancelTrace : StringId::ButtonTrace);
    });
    commands.setUpdate(MenuTrace, [&state, traceEnabled](CommandState &ui) {
        ui.enabled = ui.enabled && traceEnabled();
        ui.text = loadString(state.m_bTracing ? StringId::MenuCancelTrace : StringId::MenuTrace);
    });
}

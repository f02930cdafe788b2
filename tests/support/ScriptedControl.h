#pragma once
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "adapter/AdapterControl.h"
#include "adapter/AdapterLink.h"
#include "registers/RegisterContext.h"
#include "windows/modSettings.h"

class frmUSB;

// Scripted stand-in for the adapter control. Every instance the adapter window makes shares one
// script: the calls are recorded there and the replies taken from there, so a test sees calls
// across a CloseDevice and can tell how many instances were made.
struct ControlScript {
    struct Call {
        int dispId = 0;
        std::vector<AutomationValue> args;       // as passed in
        std::vector<AutomationValue> argsAfter;  // after the reply's out-values were set
        std::vector<bool> byRef;
        int instance = 0;  // 1 for the first instance made, 2 for the next, ...
    };
    struct Reply {
        AutomationValue result = AutomationValue(std::int16_t(0));
        std::map<int, AutomationValue> outs;  // argument index -> value left in a by-ref argument
        std::optional<QString> raise;         // the control raises this failure instead
    };

    // Replies per operation, taken in order; an operation with no reply left returns 0 (word).
    std::map<int, std::deque<Reply>> replies;
    // Called instead of the queues when set and no queued reply is left for the operation.
    std::function<AutomationValue(int dispId, std::vector<AutomationArg>& args)> handler;

    std::vector<Call> calls;
    int instancesMade = 0;
    int instancesAlive = 0;

    void reply(int dispId, Reply r) { replies[dispId].push_back(std::move(r)); }
    void replyResult(int dispId, AutomationValue result) {
        Reply r;
        r.result = std::move(result);
        reply(dispId, std::move(r));
    }
    std::vector<Call> callsTo(int dispId) const;
    std::vector<int> dispIds() const;
};

class ScriptedControl : public AdapterControl {
  public:
    ScriptedControl(std::shared_ptr<ControlScript> script);
    ~ScriptedControl() override;
    AutomationValue invoke(int dispId, std::vector<AutomationArg>& args) override;

  private:
    std::shared_ptr<ControlScript> m_script;
    int m_instance;
};

// A scripted adapter with an adapter link of its own: hand `link()` (or `registerContext()`) to
// the windows and rows under test, and every control their adapter window makes is a scripted one
// on this object's script. Each object starts from a fresh adapter window.
class ScriptedAdapter {
  public:
    ScriptedAdapter();
    ControlScript& script() { return *m_script; }
    // Makes scripted controls that share this object's script.
    AdapterControlFactory factory() const;
    AdapterLink& link() { return m_link; }
    // The adapter window of the link, made at its first use.
    frmUSB& usb();
    // What a register row or column is given by its window: this link and the SMBus address in
    // `settings`, read at each access.
    RegisterContext registerContext();

    std::shared_ptr<ControlScript> m_script;
    // The settings the register contexts read the address from; a fresh object starts at 0.
    modSettings settings;

  private:
    AdapterLink m_link;
};

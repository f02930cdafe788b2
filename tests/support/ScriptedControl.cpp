/*
 * Records every call a scripted control receives in the shared script and answers it from that
 * operation's queued replies; when none is left it uses the handler, and without a handler it
 * returns word 0. The script's counters track how many controls were made and how many are still
 * alive.
 */
#include "support/ScriptedControl.h"

#include "adapter/frmUSB.h"
#include "platform/Failure.h"

std::vector<ControlScript::Call> ControlScript::callsTo(int dispId) const {
    std::vector<Call> out;
    for (const auto& c : calls)
        if (c.dispId == dispId) out.push_back(c);
    return out;
}

std::vector<int> ControlScript::dispIds() const {
    std::vector<int> out;
    for (const auto& c : calls) out.push_back(c.dispId);
    return out;
}

// The pre-increment numbers instances from 1: the first control made gets 1, the next 2.
ScriptedControl::ScriptedControl(std::shared_ptr<ControlScript> script)
    : m_script(std::move(script)), m_instance(++m_script->instancesMade) {
    ++m_script->instancesAlive;
}

ScriptedControl::~ScriptedControl() { --m_script->instancesAlive; }

// `args` is copied before the reply and again after it. A reply's out-value is applied only to an
// index in range that is by-ref; any other index is ignored. A raising call is recorded before it
// throws.
AutomationValue ScriptedControl::invoke(int dispId, std::vector<AutomationArg>& args) {
    ControlScript::Call call;
    call.dispId = dispId;
    call.instance = m_instance;
    for (const auto& a : args) {
        call.args.push_back(a.get());
        call.byRef.push_back(a.isByRef());
    }
    AutomationValue result(std::int16_t(0));
    std::optional<QString> raise;
    auto it = m_script->replies.find(dispId);
    if (it != m_script->replies.end() && !it->second.empty()) {
        ControlScript::Reply r = it->second.front();
        it->second.pop_front();
        for (auto& [index, value] : r.outs)
            if (index >= 0 && index < int(args.size()) && args[index].isByRef())
                *args[index].ref = value;
        result = r.result;
        raise = r.raise;
    } else if (m_script->handler) {
        result = m_script->handler(dispId, args);
    }
    for (const auto& a : args) call.argsAfter.push_back(a.get());
    m_script->calls.push_back(std::move(call));
    if (raise) throw Failure(*raise);
    return result;
}

// `m_script` is declared before `m_link`, so the script exists when the link takes the factory.
ScriptedAdapter::ScriptedAdapter()
    : m_script(std::make_shared<ControlScript>()), m_link(factory()) {}

AdapterControlFactory ScriptedAdapter::factory() const {
    return [script = m_script] { return std::make_unique<ScriptedControl>(script); };
}

frmUSB& ScriptedAdapter::usb() { return m_link.usb(); }

RegisterContext ScriptedAdapter::registerContext() {
    // The lambda holds a reference to `settings`: each access reads the current address, and this
    // object must outlive the context.
    return {m_link, [&s = settings] { return s.nSMBAddr; }};
}

#include "framework/core/CmdTarget.h"

bool CCmdTarget::OnCmdMsg(unsigned id) {
    auto found = m_map.find(id);
    if (found == m_map.end() || !found->second.handler) return false;
    // A copy keeps the handler alive even if it remaps the command while it runs.
    auto handler = found->second.handler;
    handler();
    return true;
}

bool CCmdTarget::OnUpdateCmdMsg(CCmdUI& ui) {
    auto found = m_map.find(ui.m_nID);
    if (found == m_map.end()) return false;
    const Entry& entry = found->second;
    // An enabling handler starts from the command's own answer: enabled only when this
    // target would also run it.
    ui.m_bEnabled = static_cast<bool>(entry.handler);
    if (entry.update) entry.update(ui);
    return true;
}

void CCmdTarget::MapCommand(unsigned id, std::function<void()> handler) { m_map[id].handler = std::move(handler); }

void CCmdTarget::MapUpdate(unsigned id, std::function<void(CCmdUI&)> update) { m_map[id].update = std::move(update); }

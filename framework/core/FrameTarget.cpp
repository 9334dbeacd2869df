/*
 * Holds the main frame target in force, with a collecting queue as fallback.
 */
#include "framework/core/FrameTarget.h"

namespace {

CNoticeQueue g_standIn;
CFrameTarget* g_mainTarget = &g_standIn;

}  // namespace

CFrameTarget& AfxGetMainTarget() { return *g_mainTarget; }

void AfxSetMainTarget(CFrameTarget* target) { g_mainTarget = target ? target : &g_standIn; }

// ImGui's test-engine hooks, compiled into the ImGui library itself so that every program
// linking it has them exactly once. They write only into the log a context names, and
// ImGui calls them only while that context's TestEngineHookItems is set.
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/imgui/item_log.hpp"

namespace {

plena::frontend::ItemLog* log_of(ImGuiContext* context) {
  return context == nullptr ? nullptr : static_cast<plena::frontend::ItemLog*>(context->TestEngine);
}

}  // namespace

void ImGuiTestEngineHook_ItemAdd(ImGuiContext* context, ImGuiID id, const ImRect& box, const ImGuiLastItemData* data) {
  auto* log = log_of(context);
  if (log == nullptr) return;
  auto& item = log->items[id];
  item.x0 = box.Min.x;
  item.y0 = box.Min.y;
  item.x1 = box.Max.x;
  item.y1 = box.Max.y;
  item.disabled = data != nullptr && (data->ItemFlags & ImGuiItemFlags_Disabled) != 0;
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* context, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
  auto* log = log_of(context);
  if (log == nullptr || label == nullptr) return;
  auto& item = log->items[id];
  item.label = label;
  item.checked = (flags & ImGuiItemStatusFlags_Checked) != 0;
  item.openable = (flags & ImGuiItemStatusFlags_Openable) != 0;
}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext* context, ImGuiID id) {
  auto* log = log_of(context);
  if (log == nullptr) return nullptr;
  const auto found = log->items.find(id);
  return found == log->items.end() ? nullptr : found->second.label.c_str();
}

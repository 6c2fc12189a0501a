/*
 * Holds two JavaScript texts that meet only through an event on the page's window: one installs a
 * listener, the other raises the event. The listener must be in the document before the event is
 * raised, because an event without a listener is simply lost. Each script is a function called on
 * the spot, so its value is a short status string, also when it throws.
 */
#include "app/USystemResumeScripts.h"

// The flag on window keeps a second run in the same document from adding a second listener, which
// would call handleSystemResume twice per event. The search stops at the first hit:
// communicationService, then commModuleInstance, then a walk over window that also asks for
// initialize and connect, so that an unrelated object with a like-named method is passed over.
const char* const kSystemResumeListenerScript = R"JS((function () {
  try {
    if (window.__pcSystemResumeListenerInstalled) {
      return "already installed";
    }
    window.addEventListener("pcSystemResume", async function () {
      try {
        console.log("[系统恢复] 收到 pcSystemResume 事件，开始查找 CommunicationModule 实例...");
        if (window.communicationService && window.communicationService._communicationModule &&
            window.communicationService._communicationModule.value) {
          const module = window.communicationService._communicationModule.value;
          if (module && typeof module.handleSystemResume === "function") {
            await module.handleSystemResume();
            console.log("[系统恢复] 已通过 communicationService 调用 handleSystemResume");
            return;
          }
        }
        if (window.commModuleInstance && typeof window.commModuleInstance.handleSystemResume === "function") {
          await window.commModuleInstance.handleSystemResume();
          console.log("[系统恢复] 已通过全局实例调用 handleSystemResume");
          return;
        }
        for (const name in window) {
          try {
            const candidate = window[name];
            if (candidate && typeof candidate === "object" &&
                typeof candidate.handleSystemResume === "function" &&
                typeof candidate.initialize === "function" &&
                typeof candidate.connect === "function") {
              await candidate.handleSystemResume();
              console.log("[系统恢复] 已通过 window." + name + " 调用 handleSystemResume");
              return;
            }
          } catch (ignored) {
            // This property could not be used; the walk goes on.
          }
        }
        console.warn("[系统恢复] 未找到 CommunicationModule 实例，无法调用 handleSystemResume");
      } catch (error) {
        console.error("[系统恢复] 调用 handleSystemResume 时出错:", error);
      }
    });
    window.__pcSystemResumeListenerInstalled = true;
    console.log("[系统恢复] PC WebView 环境：已安装 pcSystemResume 事件监听器");
    return "success: listener installed";
  } catch (e) {
    return "error: " + e.message;
  }
})())JS";

// The listener is async, so the success text means only that the event went out, not that a module
// was found or has finished its work.
const char* const kSystemResumeDispatchScript = R"JS((function () {
  try {
    window.dispatchEvent(new CustomEvent("pcSystemResume"));
    return "success: pcSystemResume event dispatched";
  } catch (e) {
    return "error: " + e.message;
  }
})())JS";

// Driver entry, device and link, unload, and the device-control dispatch that
// turns the requests of KpKitIoctl.h into calls of the plug-in's callbacks.
#include "KpKitKernel.h"
#include "KpKitIoctl.h"
#include "KpKitPlugin.h"

namespace {

// What one file handle has opened.
struct HandleState {
  // True from a successful OPEN until CLOSE or the handle's cleanup.
  bool PluginOpen;
  // What the plug-in's open callback returned; passed back to its close and call callbacks.
  void* DriverContext;
  // The callbacks the plug-in filled at open; a null entry makes the matching request fail or be
  // skipped.
  KpOpenRecord Callbacks;
  // True from a successful INT_ENABLE until INT_DISABLE, CLOSE or cleanup.
  bool InterruptEnabled;
  // The context the enable callback returned; handed to IntDisable and dropped after.
  void* InterruptContext;
};

// The plug-in's name field size; a name must end within it, so at most NameChars - 1 characters.
constexpr int NameChars = sizeof(KpInitRecord::PluginName);

struct KitState {
  KpInitRecord Init;
  // Room for the longest prefix ("\DosDevices\" is 12 characters) plus the name and its
  // terminator.
  WCHAR DeviceNameBuffer[16 + NameChars];
  WCHAR LinkNameBuffer[16 + NameChars];
  UNICODE_STRING DeviceName;
  UNICODE_STRING LinkName;
  KMUTEX DispatchLock;  // one request at a time changes a handle's state
};
// Static storage, so all zero before DriverEntry runs.
KitState Kit;

// "\Device\" + name: the plug-in's name must be a plain, terminated word.
bool MakeName(UNICODE_STRING* out, WCHAR* buffer, size_t capacity, const WCHAR* prefix,
              const char* name) {
  size_t length = 0;
  // The prefix is a fixed literal that fits the buffer, so only the name's characters are checked
  // against capacity.
  for (const WCHAR* p = prefix; *p; ++p) buffer[length++] = *p;
  int i = 0;
  for (; i < NameChars && name[i]; ++i) {
    const char c = name[i];
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_';
    // One slot is kept for the terminator; any character other than a letter, digit or underscore
    // refuses the whole name.
    if (!plain || length + 1 >= capacity) return false;
    buffer[length++] = static_cast<WCHAR>(c);
  }
  if (i == 0 || i == NameChars) return false;  // empty, or no terminator
  buffer[length] = 0;
  out->Buffer = buffer;
  // For "TQ38V1" under "\Device\" the text is 14 characters: Length 28 bytes, MaximumLength 56
  // bytes for the 28-character buffer.
  out->Length = static_cast<USHORT>(length * sizeof(WCHAR));
  out->MaximumLength = static_cast<USHORT>(capacity * sizeof(WCHAR));
  return true;
}

// Opening the device lets a program steer what the plug-in's interrupt path
// touches, so only SYSTEM and Administrators may open it.
// The two well-known SIDs, built here rather than taken from SeExports,
// which not every kernel fills in.
struct WellKnownSid {
  UCHAR Revision;
  UCHAR SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY Authority;
  ULONG SubAuthority[2];
};
// One sub-authority; the unused second slot keeps the layout of the two-authority Administrators
// SID.
const WellKnownSid LocalSystemSid = {SID_REVISION, 1, SECURITY_NT_AUTHORITY,
                                     {SECURITY_LOCAL_SYSTEM_RID, 0}};
const WellKnownSid AdministratorsSid = {SID_REVISION, 2, SECURITY_NT_AUTHORITY,
                                        {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}};

NTSTATUS RestrictToAdministrators(PDEVICE_OBJECT device) {
  PSID system = const_cast<WellKnownSid*>(&LocalSystemSid);
  PSID admins = const_cast<WellKnownSid*>(&AdministratorsSid);
  // Each ACE's SidStart overlaps the first ULONG of its SID, so that ULONG is taken off once per
  // ACE before the full SID lengths are added.
  const ULONG aclSize = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(ULONG)) +
                        RtlLengthSid(system) + RtlLengthSid(admins);
  PACL acl = static_cast<PACL>(ExAllocatePoolWithTag(PagedPool, aclSize, KpKitPoolTag));
  if (!acl) return STATUS_INSUFFICIENT_RESOURCES;
  SECURITY_DESCRIPTOR descriptor;
  NTSTATUS status = RtlCreateSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  if (NT_SUCCESS(status)) status = RtlCreateAcl(acl, aclSize, ACL_REVISION);
  if (NT_SUCCESS(status)) status = RtlAddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, system);
  if (NT_SUCCESS(status)) status = RtlAddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, admins);
  // An absolute descriptor on the stack whose DACL allows full access to SYSTEM and Administrators
  // only; any failed step skips the rest and its status is returned.
  if (NT_SUCCESS(status)) status = RtlSetDaclSecurityDescriptor(&descriptor, TRUE, acl, FALSE);
  HANDLE handle = nullptr;
  if (NT_SUCCESS(status)) {
    // A kernel handle with WRITE_DAC is the only way here to apply the DACL to the already-created
    // device.
    status = ObOpenObjectByPointer(device, OBJ_KERNEL_HANDLE, nullptr, WRITE_DAC, nullptr,
                                   KernelMode, &handle);
  }
  if (NT_SUCCESS(status)) {
    status = ZwSetSecurityObject(handle, DACL_SECURITY_INFORMATION, &descriptor);
    ZwClose(handle);
  }
  // The ACL buffer is freed on every path once the attempt to apply it is over.
  ExFreePoolWithTag(acl, KpKitPoolTag);
  return status;
}

// Completes the IRP and returns the same status, so a dispatch routine can return this call
// directly.
NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

// Null when the request has no file object, or when that file object's state has already been
// freed by close.
HandleState* StateOf(PIO_STACK_LOCATION stack) {
  return stack->FileObject ? static_cast<HandleState*>(stack->FileObject->FsContext) : nullptr;
}

// A kernel mutex, so it is taken only in dispatch routines that can wait; the plug-in callbacks
// run while it is held.
void LockDispatch() {
  KeWaitForSingleObject(&Kit.DispatchLock, Executive, KernelMode, FALSE, nullptr);
}
void UnlockDispatch() { KeReleaseMutex(&Kit.DispatchLock, FALSE); }

// Safe to call twice: the second call finds InterruptEnabled false and does nothing.
void DisableInterrupt(HandleState* state) {
  if (!state->InterruptEnabled) return;
  if (state->Callbacks.IntDisable) state->Callbacks.IntDisable(state->InterruptContext);
  state->InterruptEnabled = false;
  state->InterruptContext = nullptr;
}

void ClosePlugin(HandleState* state) {
  // The interrupt context is released before the plug-in is closed, whatever order the requests
  // came in.
  DisableInterrupt(state);
  if (!state->PluginOpen) return;
  if (state->Callbacks.Close) state->Callbacks.Close(state->DriverContext);
  state->PluginOpen = false;
  state->DriverContext = nullptr;
}

// Runs one request on a handle; the buffer is the request's system buffer
// of max(in, out) bytes. Returns the status and sets *written.
NTSTATUS Control(HandleState* state, ULONG code, void* buffer, ULONG in, ULONG out,
                 ULONG_PTR* written) {
  *written = 0;
  // Buffer-size checks come before state checks, so a too-short request fails without touching the
  // handle.
  switch (code) {
    case KP_IOCTL_OPEN: {
      // The request is read and its Result written back in place, so both buffers must hold the
      // whole record.
      if (in < sizeof(KpKitOpenRequest) || out < sizeof(KpKitOpenRequest)) {
        return STATUS_BUFFER_TOO_SMALL;
      }
      if (state->PluginOpen) return STATUS_INVALID_DEVICE_STATE;
      KpKitOpenRequest* request = static_cast<KpKitOpenRequest*>(buffer);
      // The callback gets the address of this stack copy, never the system buffer.
      uint64_t openData = request->OpenData;  // the plug-in sees a kernel copy only
      KpOpenRecord callbacks = {};
      void* driverContext = nullptr;
      const KpBool opened =
          Kit.Init.Open(&callbacks, KpKitWinDriverHandle, &openData, &driverContext);
      if (opened) {
        state->PluginOpen = true;
        state->Callbacks = callbacks;
        state->DriverContext = driverContext;
      }
      // A refusal by the plug-in is still STATUS_SUCCESS; the caller learns it only from Result
      // being 0.
      request->Result = opened ? 1 : 0;
      *written = sizeof(KpKitOpenRequest);
      return STATUS_SUCCESS;
    }
    case KP_IOCTL_CALL: {
      // The input must carry the full 1432-byte record, so the plug-in's 1416 data bytes at offset
      // 16 lie inside the system buffer.
      if (in < sizeof(KpKitCallRequest)) return STATUS_BUFFER_TOO_SMALL;
      if (!state->PluginOpen || !state->Callbacks.Call) return STATUS_INVALID_DEVICE_STATE;
      KpKitCallRequest* request = static_cast<KpKitCallRequest*>(buffer);
      KpCallRecord call = {};
      // The plug-in reads and writes Data directly in the system buffer, up to KP_CALL_DATA_SIZE
      // bytes.
      call.DataSize = sizeof request->Data;
      call.Message = request->Message;
      call.Data = request->Data;
      state->Callbacks.Call(state->DriverContext, &call, KP_FALSE);
      request->Result = call.Result;
      *written = out < sizeof(KpKitCallRequest) ? out : sizeof(KpKitCallRequest);
      return STATUS_SUCCESS;
    }
    case KP_IOCTL_CLOSE:
      if (!state->PluginOpen) return STATUS_INVALID_DEVICE_STATE;
      ClosePlugin(state);
      return STATUS_SUCCESS;
    case KP_IOCTL_INT_ENABLE: {
      if (out < sizeof(uint32_t)) return STATUS_BUFFER_TOO_SMALL;
      // A second enable on the same handle is refused until INT_DISABLE or CLOSE.
      if (!state->PluginOpen || state->InterruptEnabled || !state->Callbacks.IntEnable) {
        return STATUS_INVALID_DEVICE_STATE;
      }
      KpCallRecord call = {};
      void* interruptContext = nullptr;
      const KpBool enabled =
          state->Callbacks.IntEnable(state->DriverContext, &call, &interruptContext);
      if (enabled) {
        state->InterruptEnabled = true;
        state->InterruptContext = interruptContext;
      }
      *static_cast<uint32_t*>(buffer) = enabled ? 1 : 0;
      *written = sizeof(uint32_t);
      return STATUS_SUCCESS;
    }
    case KP_IOCTL_INT_DISABLE:
      // Disabling with nothing enabled is refused rather than ignored.
      if (!state->InterruptEnabled) return STATUS_INVALID_DEVICE_STATE;
      DisableInterrupt(state);
      return STATUS_SUCCESS;
    default:
      return STATUS_INVALID_DEVICE_REQUEST;
  }
}

NTSTATUS DispatchCreate(PDEVICE_OBJECT, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  // Without a file object there is nowhere to hang the handle's state.
  if (!stack->FileObject) return Complete(irp, STATUS_INVALID_PARAMETER, 0);
  HandleState* state = static_cast<HandleState*>(KpKitAllocNonPaged(sizeof(HandleState)));
  if (!state) return Complete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
  // Zeroed so a new handle starts with nothing open or enabled and null callbacks.
  RtlZeroMemory(state, sizeof *state);
  stack->FileObject->FsContext = state;
  return Complete(irp, STATUS_SUCCESS, 0);
}

// The last handle to a file object went away: undo what it left open.
NTSTATUS DispatchCleanup(PDEVICE_OBJECT, PIRP irp) {
  // The state stays attached; DispatchClose frees it.
  HandleState* state = StateOf(IoGetCurrentIrpStackLocation(irp));
  if (state) {
    LockDispatch();
    ClosePlugin(state);
    UnlockDispatch();
  }
  return Complete(irp, STATUS_SUCCESS, 0);
}

NTSTATUS DispatchClose(PDEVICE_OBJECT, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  // Close may follow cleanup or come alone, and ClosePlugin is a no-op on a handle already closed,
  // so both routines can run it.
  HandleState* state = StateOf(stack);
  if (state) {
    // Some hosts (Wine) send no cleanup request before the close.
    LockDispatch();
    ClosePlugin(state);
    UnlockDispatch();
    // Cleared before the free so a later StateOf on this file object returns null.
    stack->FileObject->FsContext = nullptr;
    KpKitFreeNonPaged(state);
  }
  return Complete(irp, STATUS_SUCCESS, 0);
}

NTSTATUS DispatchControl(PDEVICE_OBJECT, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  HandleState* state = StateOf(stack);
  const ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
  const ULONG in = stack->Parameters.DeviceIoControl.InputBufferLength;
  const ULONG out = stack->Parameters.DeviceIoControl.OutputBufferLength;
  void* buffer = irp->AssociatedIrp.SystemBuffer;
  // A handle with no state is refused before the buffer is looked at.
  if (!state) return Complete(irp, STATUS_INVALID_DEVICE_STATE, 0);
  // METHOD_BUFFERED gives a null system buffer only when both lengths are zero; CLOSE and
  // INT_DISABLE may come with none.
  if (!buffer && (in || out)) return Complete(irp, STATUS_INVALID_PARAMETER, 0);
  ULONG_PTR written = 0;
  // The mutex serialises Control across all handles, so two requests never change one handle's
  // state at once.
  LockDispatch();
  const NTSTATUS status = Control(state, code, buffer, in, out, &written);
  UnlockDispatch();
  return Complete(irp, status, written);
}

void Unload(PDRIVER_OBJECT driver) {
  // The link goes first so no new open can name the device while it is being deleted.
  IoDeleteSymbolicLink(&Kit.LinkName);
  if (driver->DeviceObject) IoDeleteDevice(driver->DeviceObject);
}

}  // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
  // The plug-in sees an all-zero record except KitVersion; an unset Open refuses the load.
  RtlZeroMemory(&Kit.Init, sizeof Kit.Init);
  Kit.Init.KitVersion = 1;
  if (!KpPluginInit(&Kit.Init) || !Kit.Init.Open) return STATUS_UNSUCCESSFUL;
  if (!MakeName(&Kit.DeviceName, Kit.DeviceNameBuffer, ARRAYSIZE(Kit.DeviceNameBuffer),
                L"\\Device\\", Kit.Init.PluginName) ||
      !MakeName(&Kit.LinkName, Kit.LinkNameBuffer, ARRAYSIZE(Kit.LinkNameBuffer),
                L"\\DosDevices\\", Kit.Init.PluginName)) {
    return STATUS_UNSUCCESSFUL;
  }
  // Initialised before the device exists, so no request can reach an uninitialised lock.
  KeInitializeMutex(&Kit.DispatchLock, 0);

  PDEVICE_OBJECT device = nullptr;
  NTSTATUS status = IoCreateDevice(driver, 0, &Kit.DeviceName, FILE_DEVICE_UNKNOWN,
                                   FILE_DEVICE_SECURE_OPEN, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  // The DACL is set before the link exists, so no user program can open the device before the
  // restriction.
  status = RestrictToAdministrators(device);
  if (NT_SUCCESS(status)) status = IoCreateSymbolicLink(&Kit.LinkName, &Kit.DeviceName);
  // The link is the last step that can fail, so only the device needs undoing here.
  if (!NT_SUCCESS(status)) {
    IoDeleteDevice(device);
    return status;
  }
  driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
  driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchCleanup;
  driver->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
  driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
  driver->DriverUnload = Unload;
  // Only once the dispatch table and unload routine are set does the device accept opens.
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return STATUS_SUCCESS;
}

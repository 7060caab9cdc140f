/*
 * Decides whether a drag carries a usable file and hands its path to the callback on a drop.
 * DragEnter reads the data and keeps the answer in offered_, from which DragOver sets the effect
 * without reading again. Drop reads the data afresh, and both it and DragLeave clear offered_.
 */
#include "file_drop_target.h"

#include <shellapi.h>

std::wstring FileDropTarget::fileIn(HDROP drop) {
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return {};
    // The length reported leaves out the closing NUL, so one more is reserved and the resize drops
    // it: a path of 10 characters gets 11 places and ends with 10.
    std::wstring name(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
    name.resize(DragQueryFileW(drop, 0, name.data(), static_cast<UINT>(name.size())));
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
    return name;
}

std::wstring FileDropTarget::fileIn(IDataObject* data) {
    if (data == nullptr) return {};
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) return {};
    std::wstring name;
    if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
        name = fileIn(drop);
        GlobalUnlock(medium.hGlobal);
    }
    // Released whether or not the lock succeeded; the name is a copy by now.
    ReleaseStgMedium(&medium);
    return name;
}

HRESULT FileDropTarget::QueryInterface(REFIID id, void** object) {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    offered_ = fileIn(data);
    *effect = offered_.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;  // the cursor shows a refusal
    return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    *effect = offered_.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    return S_OK;
}

HRESULT FileDropTarget::DragLeave() {
    offered_.clear();
    return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    const std::wstring file = fileIn(data);
    offered_.clear();
    *effect = file.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    if (!file.empty()) dropped_(file);
    return S_OK;
}

#pragma once
// Files dragged from Explorer onto Form1 (anywhere, Text1 included): the cursor takes a drop only
// of a local file, and refuses a folder or anything else before the mouse is let go.

#include <functional>
#include <string>
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

class FileDropTarget : public IDropTarget {
public:
    explicit FileDropTarget(std::function<void(const std::wstring&)> dropped) : dropped_(std::move(dropped)) {}

    // The first of the files the data names, when it is a file and not a folder; empty otherwise.
    static std::wstring fileIn(IDataObject* data);
    static std::wstring fileIn(HDROP drop);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives as long as Form1

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

private:
    std::function<void(const std::wstring&)> dropped_;
    std::wstring offered_;  // what the drag that is over the window would drop
    ULONG references_ = 1;
};

#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace meridock {

// The text of an import file. A file is mapped into memory rather than read
// into it, so that the pages already imported can be let go: a file of any
// size takes little memory. What cannot be mapped (a pipe) is read whole.
class ImportText {
public:
    ImportText() = default;
    explicit ImportText(std::string text) : owned_(std::move(text)), view_(owned_) {}
    ImportText(const ImportText&) = delete;
    ImportText& operator=(const ImportText&) = delete;
    ~ImportText();

    // Maps or reads the file; false when it cannot be read.
    bool load(const std::string& path);

    std::string_view view() const { return view_; }
    // The text before `offset` is not looked at again: its pages go.
    void doneBefore(size_t offset);

private:
    std::string owned_;
    void* mapped_ = nullptr;
    size_t mappedLength_ = 0;
    size_t released_ = 0;
    std::string_view view_;
};

}  // namespace meridock

#pragma once
#include <string_view>

namespace meridock {

// The message-line questions of a save or a delete that meets another
// session's work: the record on file is no longer the one this form read.
// Nothing has been written when they are asked. ENTER goes on with this
// agent's own version, ESC takes the other one (or leaves the client).
namespace other_session {
// A client changed meanwhile: ENTER saves the form over the other version,
// ESC shows the other version on the form (the typing is dropped).
constexpr std::string_view kChanged = "Changed by another user. ENTER=save yours. ESC=see theirs.";
// A client deleted meanwhile: ENTER adds the form's client again, ESC goes
// back to the list without it.
constexpr std::string_view kDeleted = "Deleted by another user. ENTER=add it again. ESC=leave it.";
// F9 on a client changed meanwhile: ENTER deletes the other version, ESC
// shows it on the form.
constexpr std::string_view kChangedBeforeDelete = "Changed by another user. ENTER=delete it. ESC=see theirs.";
// The memo window: a memo saved (or added) meanwhile; ESC shows it in the
// window.
constexpr std::string_view kMemoChanged = "Memo changed by another user. ENTER=save yours. ESC=theirs.";
// The memo window: the memo deleted meanwhile (with its client, mostly).
constexpr std::string_view kMemoDeleted = "Memo deleted by another user. ENTER=add again. ESC=leave it.";
}  // namespace other_session

}  // namespace meridock

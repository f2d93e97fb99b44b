#include "services/files/indexed_file.h"

#include <algorithm>

namespace meridock {

using Direction = RecordEngine::Direction;

IndexedFile::IndexedFile(std::string name, const Settings& settings, size_t recordLength, size_t keyOffset,
                         size_t keyLength, RecordEngineMaker engine)
    : name_(std::move(name)), settings_(settings), shape_{recordLength, keyOffset, keyLength}, makeEngine_(engine) {}

IndexedFile::~IndexedFile() = default;

FileStatus IndexedFile::finish(FileStatus status) {
    last_ = status;
    if (status.first() == '9') reason_ = engine_ ? engine_->reason() : std::string();
    return status;
}

FileStatus IndexedFile::openUpdate() {
    if (engine_) return finish(status::kAlreadyOpen);
    engine_ = makeEngine_(name_, shape_, settings_);
    FileStatus opened = finish(engine_->open());
    if (!opened.ok()) {
        engine_.reset();
        return opened;
    }
    position_ = Position::On;  // before the first record
    positionKey_.clear();
    return opened;
}

FileStatus IndexedFile::close() {
    if (!engine_) return finish(status::kNotOpen);
    FileStatus closed = finish(engine_->close());
    engine_.reset();
    inBatch_ = false;
    return closed;
}

// The key span of a record area, filled with spaces where the area is short.
std::string_view IndexedFile::keyOf(std::string_view record, std::string& buffer) const {
    if (record.size() >= shape_.keyOffset + shape_.keyLength)
        return record.substr(shape_.keyOffset, shape_.keyLength);
    buffer.assign(record.substr(std::min(shape_.keyOffset, record.size())));
    buffer.resize(shape_.keyLength, ' ');
    return buffer;
}

std::string_view IndexedFile::fitted(std::string_view record, std::string& buffer) const {
    if (record.size() == shape_.recordLength) return record;
    buffer.assign(record.substr(0, std::min(shape_.recordLength, record.size())));
    buffer.resize(shape_.recordLength, ' ');
    return buffer;
}

FileStatus IndexedFile::start(Relation relation, std::string_view record) {
    if (!engine_) return finish(status::kNotOpen);
    std::string buffer;
    std::string_view key = keyOf(record, buffer);
    position_ = Position::None;
    Direction direction = relation == Relation::Less ? Direction::Backward : Direction::Forward;
    bool including = relation == Relation::Equal || relation == Relation::NotLess;
    FileStatus found = engine_->seek(direction, including, key, scratchKey_, scratchRecord_);
    if (found.ok() && relation == Relation::Equal && scratchKey_ != key) found = status::kEndOfFile;
    if (found == status::kEndOfFile) return finish(status::kNoRecord);
    if (!found.ok()) return finish(found);
    position_ = Position::On;
    positionKey_.swap(scratchKey_);
    return finish(status::kSuccess);
}

FileStatus IndexedFile::readOn(Direction direction, std::string& record) {
    if (!engine_) return finish(status::kNotOpen);
    if (position_ == Position::None) return finish(status::kEndOfFile);
    FileStatus found = engine_->seek(direction, position_ == Position::On, positionKey_, scratchKey_, record);
    if (!found.ok()) return finish(found);
    positionKey_.swap(scratchKey_);
    position_ = Position::LastRead;
    record.resize(shape_.recordLength, ' ');
    return finish(status::kSuccess);
}

FileStatus IndexedFile::readNext(std::string& record) { return readOn(Direction::Forward, record); }

FileStatus IndexedFile::readPrevious(std::string& record) { return readOn(Direction::Backward, record); }

FileStatus IndexedFile::read(std::string& record) {
    if (!engine_) return finish(status::kNotOpen);
    std::string buffer;
    std::string key(keyOf(record, buffer));
    FileStatus found = engine_->read(key, record);
    if (!found.ok()) return finish(found);
    record.resize(shape_.recordLength, ' ');
    position_ = Position::LastRead;
    positionKey_ = std::move(key);
    return finish(status::kSuccess);
}

FileStatus IndexedFile::write(std::string_view record) {
    if (!engine_) return finish(status::kNotOpen);
    std::string keyBuffer, recordBuffer;
    record = fitted(record, recordBuffer);
    return finish(engine_->write(keyOf(record, keyBuffer), record));
}

FileStatus IndexedFile::rewrite(std::string_view record) {
    if (!engine_) return finish(status::kNotOpen);
    std::string keyBuffer, recordBuffer;
    record = fitted(record, recordBuffer);
    return finish(engine_->rewrite(keyOf(record, keyBuffer), record, std::nullopt));
}

FileStatus IndexedFile::rewrite(std::string_view record, std::string_view asRead) {
    if (!engine_) return finish(status::kNotOpen);
    std::string keyBuffer, recordBuffer, asReadBuffer;
    record = fitted(record, recordBuffer);
    return finish(engine_->rewrite(keyOf(record, keyBuffer), record, fitted(asRead, asReadBuffer)));
}

FileStatus IndexedFile::deleteRecord(std::string_view record) {
    if (!engine_) return finish(status::kNotOpen);
    std::string keyBuffer;
    return finish(engine_->remove(keyOf(record, keyBuffer), std::nullopt));
}

FileStatus IndexedFile::deleteRecord(std::string_view record, std::string_view asRead) {
    if (!engine_) return finish(status::kNotOpen);
    std::string keyBuffer, asReadBuffer;
    return finish(engine_->remove(keyOf(record, keyBuffer), fitted(asRead, asReadBuffer)));
}

FileStatus IndexedFile::changeKey(std::string_view record, std::string_view asRead) {
    if (!engine_) return finish(status::kNotOpen);
    std::string recordBuffer, asReadBuffer, newKeyBuffer, oldKeyBuffer;
    record = fitted(record, recordBuffer);
    asRead = fitted(asRead, asReadBuffer);
    std::string_view newKey = keyOf(record, newKeyBuffer), oldKey = keyOf(asRead, oldKeyBuffer);
    if (newKey == oldKey) return finish(engine_->rewrite(newKey, record, asRead));
    return finish(engine_->changeKey(oldKey, asRead, newKey, record));
}

FileStatus IndexedFile::beginBatch() {
    if (!engine_) return finish(status::kNotOpen);
    if (inBatch_) return finish(status::kAlreadyOpen);
    FileStatus begun = finish(engine_->beginBatch());
    inBatch_ = begun.ok();
    return begun;
}

FileStatus IndexedFile::commitBatch() {
    if (!engine_ || !inBatch_) return finish(status::kNotOpen);
    inBatch_ = false;
    return finish(engine_->commitBatch());
}

FileStatus IndexedFile::cancelBatch() {
    if (!engine_ || !inBatch_) return finish(status::kNotOpen);
    inBatch_ = false;
    return finish(engine_->cancelBatch());
}

}  // namespace meridock

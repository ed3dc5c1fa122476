// A SAX reader that builds the value without recursion, so no input can run the stack out while reading.
#include "platform/JsonText.h"

#include <vector>

namespace vh {

namespace {

struct Position {
    size_t line = 1;
    size_t column = 1;
};

// Line and column (both from 1) of the byte at `offset`.
Position PositionAt(std::string_view text, size_t offset) {
    Position p;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

// The offset of the bracket that first opens level maxDepth + 1, skipping strings.
size_t TooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

std::string EscapeKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

class Builder {
public:
    Builder(Json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() { return Put(Json()); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return Put(Json(v)); }
    bool string(std::string& v) { return Put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))); }
    bool start_object(size_t) { return Open(Json::object()); }
    bool start_array(size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& k) {
        if (stack_.back()->contains(k)) {
            fault_ = Pointer() + ": the key '" + k.substr(0, 80) + "' appears twice in one object";
            return false;
        }
        key_ = std::move(k);
        return true;
    }
    bool parse_error(size_t offset, const std::string& lastToken, const nlohmann::detail::exception& e) {
        // The offset is just past the token; its start is where a reader looks.
        errorOffset_ = offset >= lastToken.size() ? offset - lastToken.size() : 0;
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix; the rest says what (and for syntax
        // errors where).
        if (size_t close = what.find("] "); close != std::string::npos && what.front() == '[')
            what = what.substr(close + 2);
        syntax_ = what;
        return false;
    }

    bool tooDeep = false;
    size_t errorOffset_ = 0;
    std::string syntax_;
    std::string fault_;

private:
    // Stores a value where the parser is and records the step to it in the path.
    Json* Place(Json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& top = *stack_.back();
        if (top.is_array()) {
            path_.push_back(std::to_string(top.size()));
            top.push_back(std::move(v));
            return &top.back();
        }
        path_.push_back(EscapeKey(key_));
        Json& slot = top[key_];
        slot = std::move(v);
        return &slot;
    }
    bool Put(Json v) {
        Place(std::move(v));
        if (!stack_.empty())
            path_.pop_back();
        return true;
    }
    bool Open(Json&& container) {
        if (static_cast<int>(stack_.size()) >= maxDepth_) {
            tooDeep = true;
            return false;
        }
        bool nested = !stack_.empty();
        Json* slot = Place(std::move(container));
        if (!nested)
            path_.push_back("");
        stack_.push_back(slot);
        return true;
    }
    bool Close() {
        stack_.pop_back();
        path_.pop_back();
        return true;
    }
    std::string Pointer() const {
        std::string out;
        for (size_t i = 1; i < path_.size(); ++i)
            out += "/" + path_[i];
        return out.empty() ? "/" : out;
    }

    Json& root_;
    int maxDepth_;
    std::vector<Json*> stack_;
    // The first entry stands for the root, the others are the keys and indices leading to each open value.
    std::vector<std::string> path_;
    std::string key_;
};

} // namespace

ErrorOr<Json> ParseJson(std::string_view text, std::string_view label, std::string_view lead, int maxDepth) {
    Json root;
    Builder builder(root, maxDepth);
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (ok)
        return root;
    std::string head = std::string(label) + ": " + std::string(lead) + ": ";
    if (builder.tooDeep) {
        Position p = PositionAt(text, TooDeepAt(text, maxDepth));
        return MakeError(head + "parse error at line " + std::to_string(p.line) + ", column " +
                         std::to_string(p.column) + ": nested deeper than " + std::to_string(maxDepth) + " levels");
    }
    if (!builder.fault_.empty())
        return MakeError(head + builder.fault_);
    std::string what = builder.syntax_;
    // Syntax errors carry their line and column; a number too large for any type does not, so add them.
    if (what.find(" at line ") == std::string::npos) {
        Position p = PositionAt(text, builder.errorOffset_);
        what += " at line " + std::to_string(p.line) + ", column " + std::to_string(p.column);
    }
    return MakeError(head + what);
}

bool NestsDeeperThan(const Json& value, int maxDepth) {
    std::vector<std::pair<const Json*, int>> pending{{&value, value.is_structured() ? 1 : 0}};
    while (!pending.empty()) {
        auto [j, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDepth)
            return true;
        if (!j->is_structured())
            continue;
        for (const Json& child : *j)
            if (child.is_structured())
                pending.push_back({&child, depth + 1});
    }
    return false;
}

} // namespace vh

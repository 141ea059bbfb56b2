/*
 * Parses an XML buffer in a single forward pass into a tree of nodes, then answers lookups on that
 * tree. load_buffer walks the bytes while tracking the innermost open element, appends nodes
 * through make, and passes character data through decodeText. The document owns the nodes;
 * xml_node and xml_text are plain pointers into them, so they become invalid when the document is
 * destroyed or load_buffer runs again. A parse error discards the partial tree and leaves a bare
 * document node, so callers should check the result before reading.
 */
#include "pugixml.hpp"

#include <cstdint>
#include <cstring>

namespace pugi {

// Looks at direct children only and compares names exactly, including case and any prefix. A null
// node or a missing name gives a null node, so calls can be chained without checks in between;
// name itself must not be null.
xml_node xml_node::child(const char* name) const {
    if (!node_) return xml_node();
    for (detail::Node* n = node_->firstChild; n; n = n->nextSibling) {
        if (n->type == node_element && n->name == name) return xml_node(n);
    }
    return xml_node();
}

// Text split by a comment or child element is stored as separate nodes, and only the first is
// returned: for "a<!-- x -->b" the result is "a". A node that is itself text returns its own
// value.
xml_text xml_node::text() const {
    if (!node_) return xml_text();
    if (node_->type == node_pcdata || node_->type == node_cdata) return xml_text(node_);
    for (detail::Node* n = node_->firstChild; n; n = n->nextSibling) {
        if (n->type == node_pcdata || n->type == node_cdata) return xml_text(n);
    }
    return xml_text();
}

const char* xml_parse_result::description() const {
    switch (status) {
        case status_ok:
            return "No error";
        case status_no_document_element:
            return "No document element found";
        case status_bad_pi:
            return "Error parsing document declaration/processing instruction";
        case status_bad_comment:
            return "Error parsing comment";
        case status_bad_cdata:
            return "Error parsing CDATA section";
        case status_bad_doctype:
            return "Error parsing document type declaration";
        case status_bad_start_element:
            return "Error parsing start element tag";
        case status_bad_attribute:
            return "Error parsing element attribute";
        case status_bad_end_element:
            return "Error parsing end element tag";
        case status_end_element_mismatch:
            return "Start-end tags mismatch";
    }
    return "Unknown error";
}

// Creates the document node up front, so a document that has not been loaded is a valid, empty
// node.
xml_document::xml_document() {
    node_ = make(node_document, nullptr);
}

// Appends at lastChild, which keeps siblings in document order without walking the list. Nodes are
// allocated separately, so the raw links between them survive growth of nodes_.
detail::Node* xml_document::make(xml_node_type type, detail::Node* parent) {
    nodes_.push_back(std::make_unique<detail::Node>());
    detail::Node* n = nodes_.back().get();
    n->type = type;
    n->parent = parent;
    if (parent) {
        if (parent->lastChild)
            parent->lastChild->nextSibling = n;
        else
            parent->firstChild = n;
        parent->lastChild = n;
    }
    return n;
}

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Defined by what ends a name, so bytes of multi-byte UTF-8 characters and the colon of a prefix
// count as name characters.
bool isNameChar(char c) {
    return !isSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '\0' && c != '"' && c != '\'';
}

// Expects cp to be at most 0x10FFFF, which decodeText checks beforehand. For example, 0x20AC falls
// in the three-byte range and becomes E2 82 AC.
void appendUtf8(std::string* out, std::uint32_t cp) {
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (cp >> 18)));
        out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Text between tags with references resolved and line ends made "\n". An unknown reference stays as
// written, the way a lenient reader keeps going.
std::string decodeText(const char* begin, const char* end) {
    std::string out;
    out.reserve(std::size_t(end - begin));
    for (const char* p = begin; p < end; ++p) {
        if (*p == '\r') {
            out.push_back('\n');
            if (p + 1 < end && p[1] == '\n') ++p;
            continue;
        }
        if (*p != '&') {
            out.push_back(*p);
            continue;
        }
        const char* semi = static_cast<const char*>(std::memchr(p, ';', std::size_t(end - p)));
        // Limits how far the semicolon may be from the ampersand, so a stray "&" in running text
        // is not paired with a distant one. The longest ordinary form, "&#x10FFFF;", has a
        // distance of 9.
        if (!semi || semi - p > 12) {
            out.push_back('&');
            // Emits just the ampersand and leaves p there, so the following characters are copied
            // by later rounds. The other failure branches below do the same.
            continue;
        }
        std::string ref(p + 1, semi);
        if (ref == "amp") {
            out.push_back('&');
        } else if (ref == "lt") {
            out.push_back('<');
        } else if (ref == "gt") {
            out.push_back('>');
        } else if (ref == "quot") {
            out.push_back('"');
        } else if (ref == "apos") {
            out.push_back('\'');
        } else if (ref.size() > 1 && ref[0] == '#') {
            std::uint32_t cp = 0;
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            // Requires at least one digit after "#" or "#x".
            bool ok = ref.size() > (hex ? 2u : 1u);
            for (std::size_t i = hex ? 2 : 1; i < ref.size() && ok; ++i) {
                char c = ref[i];
                int digit = c >= '0' && c <= '9'          ? c - '0'
                            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : -1;
                // The range test on the value so far comes before the multiplication, so a long
                // digit string is rejected before wrapping round could make it look valid. "#x41"
                // goes 4, then 4 * 16 + 1 = 65, which is "A".
                if (digit < 0 || cp > 0x10FFFF) ok = false;
                cp = cp * (hex ? 16 : 10) + std::uint32_t(digit < 0 ? 0 : digit);
            }
            if (!ok || cp > 0x10FFFF) {
                out.push_back('&');
                continue;
            }
            appendUtf8(&out, cp);
        } else {
            out.push_back('&');
            continue;
        }
        // Moves to the semicolon; the loop's increment then steps past it.
        p = semi;
    }
    return out;
}

const char* find(const char* from, const char* end, const char* what) {
    const std::size_t n = std::strlen(what);
    for (const char* p = from; p + n <= end; ++p) {
        if (std::memcmp(p, what, n) == 0) return p;
    }
    return nullptr;
}

bool startsWith(const char* p, const char* end, const char* what) {
    const std::size_t n = std::strlen(what);
    return std::size_t(end - p) >= n && std::memcmp(p, what, n) == 0;
}

}  // namespace

xml_parse_result xml_document::load_buffer(const void* contents, std::size_t size) {
    // Frees the previous tree, so handles taken from it must not be used after this call.
    nodes_.clear();
    node_ = make(node_document, nullptr);
    xml_parse_result result;
    const char* const start = static_cast<const char*>(contents);
    // A null contents counts as empty input and ends in status_no_document_element.
    const char* const end = start + (contents ? size : 0);
    const char* p = start;
    // Skips a UTF-8 byte order mark. Error offsets are measured from start, so they still include
    // its three bytes.
    if (startsWith(p, end, "\xEF\xBB\xBF")) p += 3;

    auto fail = [&](xml_parse_status status, const char* at) {
        result.status = status;
        result.offset = at - start;
        nodes_.clear();
        node_ = make(node_document, nullptr);
        return result;
    };

    // The innermost open element, or the document node when none is open. Start tags move it down,
    // end tags move it back to the parent.
    detail::Node* current = node_;
    bool sawElement = false;
    while (p < end) {
        if (*p != '<') {
            const char* lt = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
            const char* textEnd = lt ? lt : end;
            bool blank = true;
            for (const char* q = p; q < textEnd && blank; ++q) blank = isSpace(*q);
            // Blankness is judged on the raw bytes before references are resolved, so "&#32;" is
            // kept as a text node. Text outside the root element is dropped without an error.
            if (!blank && current != node_) make(node_pcdata, current)->value = decodeText(p, textEnd);
            p = textEnd;
            continue;
        }
        if (startsWith(p, end, "<?")) {
            const char* close = find(p + 2, end, "?>");
            if (!close) return fail(status_bad_pi, p);
            p = close + 2;
        } else if (startsWith(p, end, "<!--")) {
            // The search starts after the opening four characters, so their dashes cannot serve as
            // part of the closing mark: "<!-->" is not a complete comment.
            const char* close = find(p + 4, end, "-->");
            if (!close) return fail(status_bad_comment, p);
            p = close + 3;
        } else if (startsWith(p, end, "<![CDATA[")) {
            const char* close = find(p + 9, end, "]]>");
            if (!close || current == node_) return fail(status_bad_cdata, p);
            // CDATA is stored byte for byte: references are not resolved and line ends are not
            // changed.
            make(node_cdata, current)->value.assign(p + 9, close);
            p = close + 3;
        } else if (startsWith(p, end, "<!")) {
            // DOCTYPE, with an internal subset in brackets possibly holding '>' of its own.
            int depth = 0;
            const char* q = p + 2;
            for (; q < end; ++q) {
                // In "<!DOCTYPE a [<!ELEMENT b ANY>]>" the first ">" is met at depth 1 and
                // skipped; the one after "]" is at depth 0 and ends the declaration.
                if (*q == '[') ++depth;
                if (*q == ']') --depth;
                if (*q == '>' && depth <= 0) break;
            }
            if (q >= end) return fail(status_bad_doctype, p);
            p = q + 1;
        } else if (startsWith(p, end, "</")) {
            const char* q = p + 2;
            const char* nameStart = q;
            while (q < end && isNameChar(*q)) ++q;
            std::string name(nameStart, q);
            while (q < end && isSpace(*q)) ++q;
            if (q >= end || *q != '>') return fail(status_bad_end_element, p);
            // Tests for the document node first, so a surplus end tag is refused before
            // current->parent could become null.
            if (current == node_ || current->name != name) return fail(status_end_element_mismatch, p);
            current = current->parent;
            p = q + 1;
        } else {
            const char* q = p + 1;
            const char* nameStart = q;
            while (q < end && isNameChar(*q)) ++q;
            if (q == nameStart) return fail(status_bad_start_element, p);
            // With no element open and one already seen, this would be a second root element.
            if (current == node_ && sawElement) return fail(status_bad_start_element, p);
            detail::Node* element = make(node_element, current);
            element->name.assign(nameStart, q);
            sawElement = true;
            bool selfClosing = false;
            while (true) {
                while (q < end && isSpace(*q)) ++q;
                if (q >= end) return fail(status_bad_start_element, p);
                if (*q == '>') {
                    ++q;
                    break;
                }
                if (*q == '/') {
                    if (q + 1 >= end || q[1] != '>') return fail(status_bad_start_element, q);
                    q += 2;
                    selfClosing = true;
                    break;
                }
                const char* attr = q;
                while (q < end && isNameChar(*q)) ++q;
                if (q == attr) return fail(status_bad_attribute, q);
                while (q < end && isSpace(*q)) ++q;
                if (q >= end || *q != '=') return fail(status_bad_attribute, q);
                ++q;
                while (q < end && isSpace(*q)) ++q;
                if (q >= end || (*q != '"' && *q != '\'')) return fail(status_bad_attribute, q);
                const char quote = *q++;
                // Jumps straight to the matching quote, so ">" or "/" inside an attribute value
                // does not end the tag.
                const char* close = static_cast<const char*>(std::memchr(q, quote, std::size_t(end - q)));
                if (!close) return fail(status_bad_attribute, q);
                q = close + 1;
            }
            // A self-closing element gets no children, so current stays at its parent and no end
            // tag is expected.
            if (!selfClosing) current = element;
            p = q;
        }
    }
    // An element is still open at the end of the input; the offset reported is the input's length.
    if (current != node_) return fail(status_end_element_mismatch, end);
    if (!sawElement) return fail(status_no_document_element, end);
    return result;
}

}  // namespace pugi

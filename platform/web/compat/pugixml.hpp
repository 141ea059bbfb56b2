// A small read-only XML tree with the part of pugixml's interface the engine uses, for the web build,
// where no pugixml library is at hand. It reads what property lists contain: the XML declaration,
// comments, a DOCTYPE, elements with attributes (read and dropped), text with the five predefined and
// numeric character references, and CDATA. Whitespace-only text is dropped and line ends become "\n",
// as pugixml does by default.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pugi {

enum xml_node_type { node_null, node_document, node_element, node_pcdata, node_cdata };

namespace detail {
struct Node {
    xml_node_type type = node_null;
    std::string name;   // elements
    std::string value;  // text
    Node* parent = nullptr;
    Node* firstChild = nullptr;
    Node* lastChild = nullptr;
    Node* nextSibling = nullptr;
};
}  // namespace detail

class xml_text {
  public:
    explicit xml_text(const detail::Node* text = nullptr) : text_(text) {}
    const char* get() const { return text_ ? text_->value.c_str() : ""; }
    explicit operator bool() const { return text_ != nullptr; }

  private:
    const detail::Node* text_;
};

class xml_node {
  public:
    xml_node() = default;
    explicit xml_node(detail::Node* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    bool operator!() const { return node_ == nullptr; }
    bool operator==(const xml_node& other) const { return node_ == other.node_; }

    xml_node_type type() const { return node_ ? node_->type : node_null; }
    const char* name() const { return node_ ? node_->name.c_str() : ""; }
    const char* value() const { return node_ ? node_->value.c_str() : ""; }
    xml_node first_child() const { return xml_node(node_ ? node_->firstChild : nullptr); }
    xml_node next_sibling() const { return xml_node(node_ ? node_->nextSibling : nullptr); }
    xml_node parent() const { return xml_node(node_ ? node_->parent : nullptr); }
    // The first element child of that name.
    xml_node child(const char* name) const;
    // The first text or CDATA child.
    xml_text text() const;

  protected:
    detail::Node* node_ = nullptr;
};

enum xml_parse_status {
    status_ok,
    status_no_document_element,
    status_bad_pi,
    status_bad_comment,
    status_bad_cdata,
    status_bad_doctype,
    status_bad_start_element,
    status_bad_attribute,
    status_bad_end_element,
    status_end_element_mismatch,
};

struct xml_parse_result {
    xml_parse_status status = status_ok;
    std::ptrdiff_t offset = 0;  // where the problem was found, in bytes from the start
    explicit operator bool() const { return status == status_ok; }
    const char* description() const;
};

class xml_document : public xml_node {
  public:
    xml_document();
    xml_document(const xml_document&) = delete;
    xml_document& operator=(const xml_document&) = delete;

    // Parses size bytes; on failure the document is empty.
    xml_parse_result load_buffer(const void* contents, std::size_t size);

  private:
    detail::Node* make(xml_node_type type, detail::Node* parent);
    std::vector<std::unique_ptr<detail::Node>> nodes_;
};

}  // namespace pugi

/*
 * Wraps one DOM node so that a caller can read and edit a document without null checks: each
 * method tests the node first and answers 0, an empty string or a null node. Children are reached
 * through the child list taken at construction, text is gathered by an iterative walk, and new
 * elements are created by the node's owner document, which a null node lacks.
 */
#include "XmlNodeWrapper.h"

#include <QDomDocument>

namespace {

// Only these node kinds take child nodes here; text, comments, attributes and the rest hold just a
// value.
bool CanHoldChildren(const QDomNode& node)
{
    return node.isElement() || node.isDocument() || node.isDocumentFragment();
}

// The text below node, gathered without recursion so that a deeply nested file cannot
// exhaust the stack.
QString CollectText(const QDomNode& top)
{
    QString text;
    QDomNode node = top.firstChild();
    // Depth-first walk in document order: go down to a first child when there is one, otherwise
    // climb until an ancestor has a next sibling, and stop on reaching top again. For
    // <a>x<b>y</b>z</a> this gathers "xyz".
    while (!node.isNull() && node != top) {
        if (node.isText() || node.isCDATASection())
            text += node.nodeValue();
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        while (!node.isNull() && node != top && node.nextSibling().isNull())
            node = node.parentNode();
        if (!node.isNull() && node != top)
            node = node.nextSibling();
    }
    return text;
}

} // namespace

CXmlNodeWrapper::CXmlNodeWrapper(const QDomNode& node) : m_node(node)
{
    if (!m_node.isNull())
        m_children = m_node.childNodes();
}

bool CXmlNodeWrapper::IsValid() const
{
    return !m_node.isNull();
}

int CXmlNodeWrapper::NumNodes() const
{
    return m_node.isNull() ? 0 : m_children.count();
}

QDomNode CXmlNodeWrapper::GetNode(int index) const
{
    if (m_node.isNull() || index < 0 || index >= m_children.count())
        return {};
    return m_children.item(index);
}

QString CXmlNodeWrapper::GetNodeType() const
{
    // A null node reports BaseNode and, like the abstract CharacterDataNode, falls through to the
    // empty string.
    switch (m_node.nodeType()) {
    case QDomNode::ElementNode:
        return QStringLiteral("element");
    case QDomNode::AttributeNode:
        return QStringLiteral("attribute");
    case QDomNode::TextNode:
        return QStringLiteral("text");
    case QDomNode::CDATASectionNode:
        return QStringLiteral("cdatasection");
    case QDomNode::EntityReferenceNode:
        return QStringLiteral("entityreference");
    case QDomNode::EntityNode:
        return QStringLiteral("entity");
    case QDomNode::ProcessingInstructionNode:
        return QStringLiteral("processinginstruction");
    case QDomNode::CommentNode:
        return QStringLiteral("comment");
    case QDomNode::DocumentNode:
        return QStringLiteral("document");
    case QDomNode::DocumentTypeNode:
        return QStringLiteral("documenttype");
    case QDomNode::DocumentFragmentNode:
        return QStringLiteral("documentfragment");
    case QDomNode::NotationNode:
        return QStringLiteral("notation");
    case QDomNode::BaseNode:
    case QDomNode::CharacterDataNode:
        break;
    }
    return {};
}

QString CXmlNodeWrapper::GetText() const
{
    if (m_node.isNull())
        return {};
    // Containers and entity references gather the text of their descendants; any other node gives
    // its own value.
    if (CanHoldChildren(m_node) || m_node.isEntityReference())
        return CollectText(m_node);
    return m_node.nodeValue();
}

void CXmlNodeWrapper::SetText(const QString& text)
{
    if (m_node.isNull())
        return;
    if (!m_node.isElement() && !m_node.isDocumentFragment()) {
        // A document cannot hold bare text; the other node kinds hold nothing but a value.
        if (!m_node.isDocument())
            m_node.setNodeValue(text);
        return;
    }
    // Every existing child, elements included, goes before the single new text node is added; an
    // empty text leaves the node with no children at all.
    while (m_node.hasChildNodes())
        m_node.removeChild(m_node.firstChild());
    if (!text.isEmpty())
        m_node.appendChild(m_node.ownerDocument().createTextNode(text));
}

QDomNode CXmlNodeWrapper::InsertNode(int index, const QString& name)
{
    QDomDocument document = m_node.ownerDocument();
    if (document.isNull() || !CanHoldChildren(m_node))
        return {};
    const QDomElement element = document.createElement(name);
    // An index out of range, negative or equal to the child count, yields a null node, so the
    // element is appended at the end.
    const QDomNode before = GetNode(index);
    return before.isNull() ? m_node.appendChild(element) : m_node.insertBefore(element, before);
}

QDomNode CXmlNodeWrapper::AppendNode(const QString& name)
{
    QDomDocument document = m_node.ownerDocument();
    if (document.isNull() || !CanHoldChildren(m_node))
        return {};
    return m_node.appendChild(document.createElement(name));
}

#pragma once

#include <QDomNode>
#include <QDomNodeList>
#include <QString>

// One DOM node, possibly null. A null wrapper answers every call with 0, an empty text or a
// null node, so that callers can walk a document without checking each step.
class CXmlNodeWrapper final
{
public:
    explicit CXmlNodeWrapper(const QDomNode& node = QDomNode());

    bool IsValid() const;
    QDomNode Node() const { return m_node; }

    // Number of child nodes; 0 for a null node.
    int NumNodes() const;
    // The child at index, or a null node for a null wrapper or an index out of range.
    QDomNode GetNode(int index) const;
    // The node's type as text: "element", "text", "comment" ...; empty for a null node.
    QString GetNodeType() const;
    // The text of the node and all its descendants; empty for a null node.
    QString GetText() const;
    // Replaces the node's content by text; does nothing for a null node.
    void SetText(const QString& text);
    // Creates an element called name and inserts it before the child at index, or appends it
    // when there is no such child. Returns the new element, or a null node when this node
    // belongs to no document.
    QDomNode InsertNode(int index, const QString& name);
    // Appends a new element called name as the last child (in constant time, unlike
    // InsertNode at the end, which has to count the children first).
    QDomNode AppendNode(const QString& name);

private:
    QDomNode m_node;
    // Kept so that walking the children by index does not rebuild the list at every step;
    // the DOM refreshes it by itself after a change.
    QDomNodeList m_children;
};

#pragma once

#include <QDomDocument>
#include <QDomNode>
#include <QString>

// One DOM document, possibly null. A null wrapper answers every call with false or a null
// node instead of failing.
class CXmlDocumentWrapper final
{
public:
    // An empty, valid document.
    CXmlDocumentWrapper();
    // Wraps an existing document, which may be null.
    explicit CXmlDocumentWrapper(const QDomDocument& document);

    bool IsValid() const;
    QDomDocument Document() const { return m_document; }

    // Reads the whole file at path as the document's content. A missing, unreadable or
    // malformed file gives false and leaves the document empty. UTF-8 and UTF-16 (with a
    // byte-order mark) are both read.
    bool Load(const QString& path);
    // Parses text as the whole content of the document, replacing what was there.
    bool LoadXML(const QString& text);
    // The root element, or a null node.
    QDomNode AsNode() const;
    // Writes the document as UTF-8 to path, or to the file it was loaded from when path is
    // empty. The file is replaced atomically: after a failure (or a crash part way through)
    // the earlier file is still there, whole.
    bool Save(const QString& path = QString()) const;

private:
    QDomDocument m_document;
    QString m_loadedFrom;
};

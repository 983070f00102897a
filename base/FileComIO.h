#pragma once
// The shared file, path, field and line routines of all pages.

#include <QString>
#include <QStringList>

// A text file's bytes as text, in whichever of the encodings OpenFile reads.
QString TextFromFileBytes(const QByteArray& bytes);
// A text as file bytes that TextFromFileBytes reads back unchanged:
// single-byte while every character has an 8-bit code, else UTF-16 LE with a
// byte-order mark.
QByteArray TextFileBytes(const QString& text);

// Encoding names as shown in status-bar panel 2.
QString EncodingName(const QByteArray& bytes);

// The largest text file read: the meter's files are a few kilobytes.
inline constexpr qint64 MaxTextFileBytes = 1024 * 1024;

// Reads a text file in "UniCode LE", "UniCode BE", "UTF-8" (with a byte-order
// mark, or without one when the bytes are valid UTF-8 beyond ASCII) or
// "ANSI". Returns false, leaving text unchanged, for a missing or empty file
// (an empty regular file is deleted; a link, pipe or device never is). A file
// larger than MaxTextFileBytes raises "Out of memory" before it is read. Shows
// the encoding in status-bar panel 2. Errors are logged under "OpenFile()".
bool OpenFile(const QString& path, QString& text);

// Writes text as UTF-16 LE with a byte-order mark, asking before replacing or
// appending to an existing file. Returns true when written.
bool SaveTextFile(const QString& path, const QString& text, bool appendAllowed);

// SaveTextFile's outcome in detail: written; not written with the file left
// as it was (the user declined, the old text to append to could not be read,
// the path is a symbolic link); or writing failed (the error is logged).
enum class SaveOutcome { Written, NotWritten, Failed };
SaveOutcome SaveTextFileOutcome(const QString& path, const QString& text, bool appendAllowed);

// Writes a data file. Mode 0 replaces as single-byte text (with CR LF after
// the text), 1 replaces as Unicode, 2 appends as single-byte text, 3 appends
// as Unicode. Errors are logged under "FileOut()".
void FileOut(const QString& path, const QString& text, int mode);

// Replaces the file with bytes, or keeps the old file and raises the fault's
// run-time error ("Disk full" for a full disk).
void WriteWholeFile(const QString& path, const QByteArray& bytes);

// Appends bytes to the end of a file, creating it when absent (the logs that
// only grow). Raises the file's run-time error when it cannot be written.
void AppendToFile(const QString& path, const QByteArray& bytes);

// True when the file exists and has content (a pipe or a device counts as
// having content); an empty regular file named directly is deleted.
bool FileExists(const QString& path);

// The meter's file kind from the first character: 'K', 'L', 'N', 'P', 'U',
// else 'W', as its character code. Raises ErrInvalidArgument for empty text.
int FileTypeOf(const QString& text);

// Part 0: the folder (before the last separator), 1: the name without its
// extension, 2: the extension without its dot. Any other part gives empty text.
QString SplitPath(const QString& path, int part);
// The path with its extension replaced (extension given with its dot).
QString ChangeExtension(const QString& path, const QString& extension);

// Splits text at every delimiter into blank-trimmed fields; list becomes
// exactly the fields (list[0] is field 1). Returns the count; an empty text
// gives 0 and leaves list as it was.
qint16 SplitFields(const QString& text, const QString& delimiter, QStringList& list);

// Returns the line starting at position (1-based) up to the next CR LF and
// moves position past the CR LF. Without a further CR LF it returns the rest
// and moves position past the end. Read while MoreLines(text, position).
QString NextLine(const QString& text, int& position);
inline bool MoreLines(const QString& text, int position) { return position <= text.size(); }

// Removes blanks (spaces only) at both ends, as the system's trim does.
QString TrimBlanks(const QString& text);

#pragma once

class QPrinter;
class QTextDocument;

// Prints the Results text: the whole of `source`, or the characters from
// `from` to `to` when `from` < `to`. The page's printable part is the
// paper less 770 twips on the left, top and right and 1353 twips plus the
// printer's unprintable top offset at the bottom; lines wrap at its width.
// A page range chosen on `printer` limits the pages printed. Works on a
// copy, so the view's own layout is left alone. Returns false when the job
// could not be started or a page could not be begun.
bool printResults(const QTextDocument &source, int from, int to, QPrinter &printer);

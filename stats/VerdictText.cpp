/*
 * Builds the user-facing wording for hop verdicts, route changes and alerts by filling string
 * table templates. Small helpers in the unnamed namespace produce fragments (a percentage, a hop
 * reference, a joined list, a clause), and the functions of VerdictText nest these into whole
 * lines, so a finished fragment often becomes an argument of the next template. Nothing is kept
 * between calls; everything comes from the arguments and the string table.
 */
#include "stats/VerdictText.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/StatisticsText.h"

#include <QStringList>

#include <algorithm>

namespace {

using Kind = HopVerdict::Kind;

// Rounds to one decimal first and then drops a zero decimal: 9.46 gives "9.5", 10 gives "10", and
// 99.96 becomes "100.0" and so "100".
QString percent(double value)
{
    QString text = QString::number(value, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QString format(int id, std::initializer_list<FormatArg> args)
{
    return formatString(loadString(id), args);
}

QString hopReference(const HopVerdict &verdict)
{
    return format(StringId::VerdictHop, {verdict.hop, verdict.address});
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList &items)
{
    // Covers the empty list as well as a single item, so the code below can rely on a last item
    // and at least one before it.
    if (items.size() < 2)
        return items.join(QString());
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + loadString(StringId::VerdictListAnd)
           + items.last();
}

// An empty result means that no hop limits its answers; sentence() takes that as the sign to use
// its one-clause template.
QString limitedClause(const QList<HopVerdict> &verdicts)
{
    QStringList hops;
    for (const HopVerdict &verdict : verdicts) {
        if (verdict.kind == Kind::AnswersLimited)
            hops.append(hopReference(verdict));
    }
    if (hops.isEmpty())
        return {};
    return format(hops.size() == 1 ? StringId::VerdictLimitsOne : StringId::VerdictLimitsMany, {listed(hops)});
}

// Expects at least one LossStarts verdict: with none, the template for continuing loss would be
// filled with an empty clause. closingSentence() checks this before it calls.
QString lossClause(const QList<HopVerdict> &verdicts)
{
    QStringList starts;
    bool atTheEnd = false;
    for (const HopVerdict &verdict : verdicts) {
        if (verdict.kind != Kind::LossStarts)
            continue;
        // Overwritten at each start, so after the loop it tells whether the last start is the end
        // hop itself. Loss that begins there has nowhere to continue to, and the clause stays
        // without that ending.
        atTheEnd = verdict.isEnd;
        // The first start opens the clause and later ones use the wording for further loss, so two
        // starts read as one clause joined by a comma.
        const int id = starts.isEmpty() ? StringId::VerdictLossBegins : StringId::VerdictMoreLossBegins;
        starts.append(format(id, {percent(verdict.explainedLossPercent), hopReference(verdict)}));
    }
    const QString clause = starts.join(QStringLiteral(", "));
    return atTheEnd ? clause : format(StringId::VerdictLossContinues, {clause});
}

QString sentence(const QString &first, const QString &second)
{
    return second.isEmpty() ? format(StringId::VerdictSentence, {first})
                            : format(StringId::VerdictSentenceTwo, {first, second});
}

} // namespace

namespace VerdictText {

QString hopLabel(const HopVerdict &verdict)
{
    using namespace StringId;
    switch (verdict.kind) {
    case Kind::TooFewRounds:
        return loadString(VerdictLabelTooFewRounds);
    case Kind::Ok:
        return loadString(VerdictLabelOk);
    case Kind::NoAnswer:
        return loadString(VerdictLabelNoAnswer);
    case Kind::SilentToTheEnd:
        return loadString(VerdictLabelSilentToTheEnd);
    case Kind::AnswersLimited:
        return loadString(VerdictLabelAnswersLimited);
    case Kind::LossStarts:
        return format(VerdictLabelLossStarts, {percent(verdict.explainedLossPercent)});
    case Kind::CarriesLoss:
        return format(VerdictLabelCarriesLoss, {verdict.lossFrom});
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new Kind lacks its label.
    return {};
}

// The order of the checks matters: too few rounds comes first, then a destination that never
// answered, and only then is loss described.
QString closingSentence(const QList<HopVerdict> &verdicts)
{
    using namespace StringId;
    const auto mostSent = std::max_element(verdicts.begin(), verdicts.end(),
                                           [](const auto &a, const auto &b) { return a.sent < b.sent; });
    const auto end = std::find_if(verdicts.begin(), verdicts.end(), [](const auto &v) { return v.isEnd; });
    // The end hop decides whether there are rounds enough; without one, the hop with the most
    // probes sent stands in. An empty list leaves null, which is reported as 0 rounds.
    const HopVerdict *judged = end != verdicts.end() ? &*end : mostSent != verdicts.end() ? &*mostSent : nullptr;
    if (!judged || judged->sent < HopVerdict::MinRounds)
        return format(VerdictTooFewRounds, {quint32(judged ? judged->sent : 0), quint32(HopVerdict::MinRounds)});
    if (end == verdicts.end()) {
        // Searches from the back for the farthest hop with an address; silent hops behind it are
        // skipped.
        const auto lastAnswer = std::find_if(verdicts.rbegin(), verdicts.rend(),
                                             [](const auto &v) { return !v.address.isEmpty(); });
        return lastAnswer == verdicts.rend() ? loadString(VerdictNoHopAnswered)
                                             : format(VerdictDestinationSilent, {hopReference(*lastAnswer)});
    }
    const bool loss = std::any_of(verdicts.begin(), verdicts.end(),
                                  [](const auto &v) { return v.kind == Kind::LossStarts; });
    return sentence(loss ? lossClause(verdicts) : loadString(VerdictNoLoss), limitedClause(verdicts));
}

QString routeChangeLine(const RouteChange &change)
{
    if (change.kind == RouteChange::Kind::Destination)
        return format(StringId::RouteChangeDestination, {change.hop, change.oldHop});
    return format(StringId::RouteChangeHop, {change.hop, change.oldAddress, change.newAddress});
}

QString alertLine(const AlertWindow::Transition &transition)
{
    using namespace StringId;
    const QString loss = percent(transition.lossPercent);
    // Without an average there was no answer to time, so a template with the loss alone is used.
    const QString figures = transition.averageMs
                                ? format(AlertFigures, {loss, StatisticsText::milliseconds(*transition.averageMs)})
                                : format(AlertFiguresNoAnswer, {loss});
    const int id = transition.kind == AlertWindow::Transition::Kind::Started ? AlertStarted : AlertEnded;
    return format(id, {figures, quint32(transition.windowProbes)});
}

QString alertLine(const AlertWindow::Transition &transition, const std::optional<HopVerdict> &blamed)
{
    const QString text = alertLine(transition);
    return blamed ? format(StringId::AlertBlames, {text, hopReference(*blamed)}) : text;
}

// Returns a copy, so the result stays valid after the list is gone. First means first in list
// order.
std::optional<HopVerdict> firstBlamed(const QList<HopVerdict> &verdicts)
{
    const auto start = std::find_if(verdicts.begin(), verdicts.end(),
                                    [](const HopVerdict &v) { return v.kind == Kind::LossStarts; });
    return start == verdicts.end() ? std::nullopt : std::optional<HopVerdict>(*start);
}

} // namespace VerdictText

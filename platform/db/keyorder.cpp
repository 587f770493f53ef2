/*
 * Turns each column into one small integer rank a row, then sorts row positions by comparing those
 * ranks column by column. Ranks run upwards through the classes in a fixed sequence: 0 for NULL,
 * then numbers, texts and blobs, each class starting where the one before it stopped. Text is
 * interned first, so a sort key or its UTF-8 form is made once per distinct text and not once per
 * row or comparison.
 */
#include "platform/db/keyorder.h"

#include "platform/db/textorder.h"

#include <QByteArray>
#include <QCollatorSortKey>
#include <QHash>
#include <QString>

#include <algorithm>
#include <numeric>
#include <utility>

namespace SqliteOrder {

namespace {

// Used only to tell the classes apart: their place in the order comes from the sequence of steps
// in ranksOf, not from the enumerators' values.
enum class Class { Null, Number, Text, Blob };

// NULL is tested before the type, since a NULL can carry the type of its column. Types not listed,
// dates among them, count as text and are ordered by their toString form.
Class classOf(const QVariant &value)
{
    if (value.isNull())
        return Class::Null;
    switch (value.typeId()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
        return Class::Number;
    case QMetaType::QByteArray:
        return Class::Blob;
    default:
        return Class::Text;
    }
}

// The place of `value` among the distinct values, added when new.
template<typename T>
int interned(QHash<T, int> &index, QList<T> &distinct, const T &value)
{
    // The place handed out is the list's size before the append, so the hash and the list stay in
    // step.
    auto found = index.constFind(value);
    if (found == index.cend()) {
        found = index.insert(value, int(distinct.size()));
        distinct.append(value);
    }
    return *found;
}

// Ranks from `next` on for the distinct values in `order` (indexes into
// them, sorted), equal neighbours sharing one; the next rank free.
template<typename Equal>
int rankSorted(const std::vector<int> &order, std::vector<int> &rankOf, int next, Equal equal)
{
    // With order {2, 0, 1}, next 5 and values 2 and 0 equal, values 2 and 0 get rank 5, value 1
    // gets 6, and 7 is returned.
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && !equal(order[i - 1], order[i]))
            ++next;
        rankOf[order[i]] = next;
    }
    return order.empty() ? next : next + 1;
}

// Each row's rank in the column's order: distinct values are sorted once
// (text by its sort key), rows compare by small numbers.
std::vector<int> ranksOf(const Column &column)
{
    const qsizetype rows = column.values.size();
    std::vector<int> rank(rows, 0);
    std::vector<std::pair<double, qsizetype>> numbers;
    QHash<QString, int> textIndex;
    QStringList texts;
    QHash<QByteArray, int> blobIndex;
    QList<QByteArray> blobs;
    std::vector<std::pair<Class, int>> held(rows, {Class::Null, 0});
    for (qsizetype i = 0; i < rows; ++i) {
        const QVariant &value = column.values.at(i);
        switch (classOf(value)) {
        case Class::Null:
            break;
        case Class::Number:
            numbers.emplace_back(value.toDouble(), i);
            held[i].first = Class::Number;
            break;
        case Class::Text:
            held[i] = {Class::Text, interned(textIndex, texts, value.toString())};
            break;
        case Class::Blob:
            held[i] = {Class::Blob, interned(blobIndex, blobs, value.toByteArray())};
            break;
        }
    }
    // Rank 0 stays with the NULL rows, which nothing below touches before the final loop.
    int next = 1;
    // Pairs sort by number first, so equal numbers become neighbours and share a rank: 3, 3, 7.5
    // get 1, 1, 2.
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0 && numbers[i].first != numbers[i - 1].first)
            ++next;
        rank[numbers[i].second] = next;
    }
    // Moves past the last number's rank, so that the first text cannot tie with it; without
    // numbers, text starts at 1.
    if (!numbers.empty())
        ++next;

    std::vector<int> textOrder(texts.size()), textRank(texts.size());
    std::iota(textOrder.begin(), textOrder.end(), 0);
    if (column.collated) {
        // Distinct texts can have equal keys, as "abc" and "ABC" do when case is ignored; they
        // then share a rank and leave the tie to the next column.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString &text : std::as_const(texts))
            keys.push_back(TextOrder::collator().sortKey(text));
        std::sort(textOrder.begin(), textOrder.end(), [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
        next = rankSorted(textOrder, textRank, next, [&keys](int a, int b) { return keys[a].compare(keys[b]) == 0; });
    } else {
        // SQLite's own comparison of text: its UTF-8 bytes.
        std::vector<QByteArray> bytes;
        bytes.reserve(texts.size());
        for (const QString &text : std::as_const(texts))
            bytes.push_back(text.toUtf8());
        std::sort(textOrder.begin(), textOrder.end(), [&bytes](int a, int b) { return bytes[a] < bytes[b]; });
        next = rankSorted(textOrder, textRank, next, [&bytes](int a, int b) { return bytes[a] == bytes[b]; });
    }
    std::vector<int> blobOrder(blobs.size()), blobRank(blobs.size());
    std::iota(blobOrder.begin(), blobOrder.end(), 0);
    std::sort(blobOrder.begin(), blobOrder.end(), [&blobs](int a, int b) { return blobs[a] < blobs[b]; });
    // Blobs are the last class, so the next free rank is not needed.
    rankSorted(blobOrder, blobRank, next, [&blobs](int a, int b) { return blobs[a] == blobs[b]; });

    for (qsizetype i = 0; i < rows; ++i) {
        if (held[i].first == Class::Text)
            rank[i] = textRank[held[i].second];
        else if (held[i].first == Class::Blob)
            rank[i] = blobRank[held[i].second];
        // Negating reverses the whole order, classes included, and keeps ties: ranks 0, 1, 2
        // become 0, -1, -2, which puts NULL last.
        if (column.descending)
            rank[i] = -rank[i];
    }
    return rank;
}

}

std::vector<qsizetype> sorted(const QList<Column> &columns, qsizetype rows)
{
    std::vector<std::vector<int>> ranks;
    ranks.reserve(columns.size());
    for (const Column &column : columns) {
        // The comparison below uses row positions as indexes into each rank vector, so every
        // column must hold exactly one value a row.
        Q_ASSERT(column.values.size() == rows);
        ranks.push_back(ranksOf(column));
    }
    std::vector<qsizetype> order(rows);
    std::iota(order.begin(), order.end(), 0);
    // The sort must be stable: rows tied in every column compare as equal here, and only stability
    // keeps them in the order they came in.
    std::stable_sort(order.begin(), order.end(), [&ranks](qsizetype a, qsizetype b) {
        for (const std::vector<int> &rank : ranks)
            if (rank[a] != rank[b])
                return rank[a] < rank[b];
        return false;
    });
    return order;
}

}

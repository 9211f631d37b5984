/*
 * Gathers the IDs in code page 936 as rows arrive and converts them together in Finish, so no ID
 * reaches the output text before then.
 */
#include "IdStringWriter.h"

#include "AnsiText.h"
#include "IdString.h"

IdStringWriter::IdStringWriter(std::ostream& out) : output_(out) {}

void IdStringWriter::Row(const CatalogueRow& row)
{
    AppendToIdString(ids_, row.cells[CatalogueRow::Id]);
}

void IdStringWriter::DiffRow(std::string_view, const CatalogueRow& row, const CatalogueRow*)
{
    Row(row);
}

std::string IdStringWriter::Finish()
{
    std::string& text = output_.Text();
    text += AnsiToUtf8(ids_);
    text += '\n';
    return output_.Finish();
}

-- Upgrade of a Quorvane PostgreSQL database from schema version 3 to 4: each printed voucher
-- records the print job that carried it. Applied by quorvane-db upgrade (SchemaInstaller) in one
-- transaction with the new version's record; postgresql.sql creates the same columns in a new
-- database.

-- The spooler's job id of the voucher (NULL when it was not spooled, e.g. a PDF proof) and the
-- printer queue or file the job went to. Vouchers printed before this version keep both NULL.
ALTER TABLE OR_TicketPrint ADD COLUMN IdPrintJob INTEGER;
ALTER TABLE OR_TicketPrint ADD COLUMN NamePrinterJob VARCHAR(255);

-- Upgrade of a Quorvane PostgreSQL database from schema version 4 to 5: each printed voucher
-- records the end its spooler job came to, the print-task report counts per run the vouchers
-- recorded and those whose job did not complete, and the issuer and print-task reports' views
-- name their columns as the reports show them. Applied by quorvane-db upgrade (SchemaInstaller)
-- in one transaction with the new version's record; postgresql.sql creates the same objects in a
-- new database.

-- The end the job came to as the print run's follow-up found it (see postgresql.sql). Vouchers
-- printed before this version keep NULL: their jobs were never followed to an end.
ALTER TABLE OR_TicketPrint ADD COLUMN StatePrintJob VARCHAR(16)
    CHECK (StatePrintJob IN ('completed', 'aborted', 'cancelled', 'unfinished', 'unknown'));

-- A view's column names change only by creating it again.
DROP VIEW v_BF_Customer;

-- The issuer report: every issuer column with its quota balance, under the names the report
-- shows as its captions.
CREATE VIEW v_BF_Customer AS
SELECT c.NoContract AS "契約編號",
       c.NameCompany AS "發行業者",
       c.NoVAT AS "統一編號",
       c.NameCEO AS "負責人",
       c.TelCompany AS "公司電話",
       c.AddressCompany AS "公司地址",
       c.DateContract AS "簽約日期",
       c.NameContact AS "聯絡人",
       c.TelContact AS "聯絡電話",
       c.TelFax AS "傳真",
       c.AddressEmail AS "電子郵件",
       c.AddressContact AS "聯絡地址",
       c.Note AS "備註",
       c.AddressWeb AS "網址",
       b.AmountApprove AS "已核定額度",
       b.AmountTicketPrint AS "已列印額度",
       b.AmountRemain AS "剩餘額度",
       c.IdUserAddNew AS "建檔人員",
       c.TimeAddNew AS "建檔時間",
       c.IdUserModifyFirst AS "首次修改人員",
       c.TimeModifyFirst AS "首次修改時間",
       c.IdUserModifyLast AS "最後修改人員",
       c.TimeModifyLast AS "最後修改時間"
FROM BF_Customer c
LEFT JOIN v_BF_Customer_ApproveAmount_TicketPrint b ON b.NoContract = c.NoContract
ORDER BY c.NoContract;

DROP VIEW v_ST_TicketTask;

-- The print-task audit report: every print run, by task number, with the sample's issuer, under
-- the names the report shows as its captions; with the vouchers the run recorded and those of
-- them whose spooler job, as the run's follow-up found it, did not complete.
CREATE VIEW v_ST_TicketTask AS
SELECT t.IdTicketTask AS "作業編號",
       t.IdUser AS "列印人員",
       t.IdUserOS AS "作業系統使用者",
       t.TimeTaskStart AS "開始時間",
       t.TimeTaskEnd AS "結束時間",
       t.NoTicketForm AS "票樣編號",
       f.NoContract AS "契約編號",
       c.NameCompany AS "發行業者",
       t.NoTicketBeginning AS "起始流水號",
       t.NoTicketEndOriginal AS "預定終止流水號",
       t.NoTicketEndActual AS "實際終止流水號",
       t.TaskPrint AS "列印",
       t.TaskSave AS "儲存",
       t.TaskNullify AS "作廢",
       t.TaskComplete AS "完成",
       t.NameClientName AS "電腦名稱",
       t.NameClientIP AS "IP位址",
       t.NamePrinterDevice AS "印表機",
       COALESCE(p.Printed, 0) AS "列印張數",
       COALESCE(p.NotCompleted, 0) AS "未完成列印工作張數"
FROM ST_TicketTask t
LEFT JOIN OR_TicketForm f ON f.NoTicketForm = t.NoTicketForm
LEFT JOIN BF_Customer c ON c.NoContract = f.NoContract
LEFT JOIN (SELECT v.IdTicketTask AS IdTicketTask,
                  COUNT(*) AS Printed,
                  SUM(CASE WHEN v.StatePrintJob <> 'completed' THEN 1 ELSE 0 END) AS NotCompleted
           FROM OR_TicketPrint v
           WHERE v.IdTicketTask IS NOT NULL
           GROUP BY v.IdTicketTask) p
       ON p.IdTicketTask = t.IdTicketTask
ORDER BY t.IdTicketTask;
